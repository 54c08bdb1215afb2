import { api, type Bucket, type Category, type Choice, type MailRow } from '../../bridge';
import { t } from '../../i18n';
import { bucketInfo, categoryInfo } from '../../i18n/tables';
import { notify } from '../../ui';
import { changing, removing } from '../edits';
import { showError } from '../failures';
import { reloadMail, reloadSenderRules } from '../loading';
import { bucketOf, displayCategory } from '../model/buckets';
import { chosenPart, NO_CHOICE, withChoice, withSenderRule } from '../model/choices';
import type { Group } from '../model/groups';
import type { Line } from '../model/lines';
import { displayName, isInboxRow, rowKey, senderOf } from '../model/mail';
import { receivedRows } from '../model/threads';
import { mailbox } from '../state';
import { attempt, reloadEverything } from './attempt';
import { selectPast } from './navigation';

export const senderBucket = (row: MailRow) =>
  mailbox().senderRules.find(({ sender }) => sender === senderOf(row))?.bucket ?? null;

/**
 * Gives the sender's rule this bucket, or none. The command replaces the whole rule, so the category and folder
 * that an agent may have given it are read first and sent again.
 */
export async function setSenderRule(row: MailRow, bucket: Bucket | null) {
  const sender = senderOf(row);
  const edit = (rows: MailRow[]) =>
    rows.map((other) => (senderOf(other) === sender ? withSenderRule(other, bucket) : other));
  const store = async () => {
    const rule = (await api.listSenderRules()).find((rule) => rule.sender === sender);
    await api.setSenderRule(sender, { bucket, category: rule?.category ?? null, folder_id: rule?.folder_id ?? null });
  };
  if (!(await attempt(edit, store))) return;
  notify(bucket ? t('menu.ruleSet', { sender, bucket: bucketInfo(bucket).label }) : t('menu.ruleRemoved', { sender }));
  await Promise.all([reloadSenderRules(), reloadMail()]);
}

/** Takes the rows out of the list and moves them on the server one by one; answers whether all of them went. */
async function moveEach(rows: MailRow[], move: (row: MailRow) => Promise<unknown>) {
  if (rows.length === 0) return false;
  selectPast(rows);
  const moved = await attempt(removing(rows), async () => {
    for (const row of rows) await move(row);
  });
  if (moved) await reloadEverything();
  return moved !== null;
}

/** Shows the choices of the given versions of inbox rows and stores them. */
async function storeChoices(rows: MailRow[]) {
  const byKey = new Map(rows.map((row) => [rowKey(row), row]));
  const edit = changing(rows, (row) => chosenPart(byKey.get(rowKey(row))!, row));
  const send = ({ email, uid, choice }: MailRow) => api.setMailChoice(email.account_id, uid, choice);
  const stored = await attempt(edit, () => Promise.all(rows.map(send)));
  if (stored) void reloadMail();
  return stored !== null;
}

/**
 * With server filing on, a choice may have moved the mails to their category's folder since. They are moved
 * back as a move is undone, by the inbox uid they had, so that the earlier choice and the verdict follow them.
 */
async function bringBackToInbox(rows: MailRow[]) {
  const formerUid = ({ email }: MailRow) =>
    email.message_id
      ? rows.find((row) => row.email.account_id === email.account_id && row.email.message_id === email.message_id)?.uid
      : undefined;
  const copies = mailbox().rows.filter((row) => !isInboxRow(row) && formerUid(row) !== undefined);
  await moveEach(copies, (copy) => {
    const mails = [{ message_id: copy.email.message_id!, uid: formerUid(copy)! }];
    return api.undoMove(copy.email.account_id, copy.folder!, mails, null);
  });
}

/** Answers whether mail may have moved, and lists it where it went. */
async function fileFiledNow(accountId: string) {
  try {
    const moved = await api.fileFiledNow(accountId);
    if (moved) await reloadMail();
    return moved > 0;
  } catch (error) {
    // The server may have taken some of the mail before it stopped.
    showError(error);
    await reloadMail();
    return true;
  }
}

async function choose(line: Line, change: Partial<Choice>, notice: string) {
  const rows = receivedRows(line).filter(isInboxRow);
  if (rows.length === 0 || !(await storeChoices(rows.map((row) => withChoice(row, { ...row.choice, ...change })))))
    return;

  const { lead } = line;
  const { bucket } = change;
  const filing = fileFiledNow(lead.email.account_id);
  notify(notice, {
    undo: async () => {
      if ((await storeChoices(rows)) && (await filing)) await bringBackToInbox(rows);
    },
    extra:
      bucket && bucket !== senderBucket(lead)
        ? {
            label: t('menu.alwaysAsk', { sender: displayName(lead.email.from) }),
            run: () => setSenderRule(lead, bucket),
          }
        : undefined,
  });
  await filing;
}

export const chooseBucket = (line: Line, bucket: Bucket) =>
  choose(line, { bucket }, t('menu.moved', { bucket: bucketInfo(bucket).label }));

export const chooseCategory = (line: Line, category: Category, more: Partial<Choice> = {}) =>
  choose(line, { category, ...more }, t('menu.labelled', { label: categoryInfo(category).label }));

export const resetChoice = (line: Line) => choose(line, NO_CHOICE, t('menu.resetDone'));

/** Moves mails that are not in the inbox to a category's server folder, or back to the inbox. */
const moveToCategory = (rows: MailRow[], folderId: string | null) =>
  moveEach(rows, ({ email, folder, uid }) => api.fileInCategory(email.account_id, folder!, uid, folderId));

/** Files a line in a local folder, or in none. */
export async function fileInFolder(line: Line, folderId: string | null, more: Partial<Choice> = {}) {
  const name = mailbox().folders.find(({ id }) => id === folderId)?.name;
  const notice = name ? t('menu.filed', { name }) : t('menu.unfiled');
  const elsewhere = receivedRows(line).filter((row) => !isInboxRow(row));
  await choose(line, { folder_id: folderId, ...more }, notice);
  if ((await moveToCategory(elsewhere, folderId)) && elsewhere.length === receivedRows(line).length) notify(notice);
}

/**
 * Whether dropping the line on the group changes anything: a group takes no mail that it lists already, and only
 * inbox mail takes a category.
 */
export function takesDrop(line: Line, { topic, lines }: Pick<Group, 'topic' | 'lines'>) {
  const { lead } = line;
  // The spam view groups its mail as the filed view does, but a drop there files it: on its own group, that would
  // move it out of the spam for a drag that went nowhere.
  if (lines.some((listed) => rowKey(listed.lead) === rowKey(lead))) return false;
  const filed = bucketOf(lead) === 'filed';
  if (topic.kind === 'folder') return !(filed && lead.folder_id === topic.folder.id);
  if (topic.kind !== 'category' || !receivedRows(line).some(isInboxRow)) return false;
  return !(filed && !lead.folder_id && displayCategory(lead) === topic.category);
}

export async function dropOnGroup(line: Line, group: Pick<Group, 'topic' | 'lines'>) {
  if (!takesDrop(line, group)) return;
  const { topic } = group;
  if (topic.kind === 'folder') await fileInFolder(line, topic.folder.id, { bucket: 'filed' });
  else if (topic.kind === 'category') await chooseCategory(line, topic.category, { bucket: 'filed', folder_id: null });
}
