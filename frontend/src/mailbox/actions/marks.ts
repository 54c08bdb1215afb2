import { api, type MailRow } from '../../bridge';
import { t, tCount } from '../../i18n';
import { formatMoment } from '../../i18n/format';
import { groupBy } from '../../lib/collections';
import { parseDate } from '../../lib/dates';
import { notify } from '../../ui';
import { changing } from '../edits';
import { showError } from '../failures';
import { reloadReminders, reloadReplyDrafts, reloadServerFolders } from '../loading';
import { isAnswered } from '../model/buckets';
import type { Line } from '../model/lines';
import { isInboxRow, placeOf, rowKey } from '../model/mail';
import { receivedRows } from '../model/threads';
import { attempt } from './attempt';

const setting = (rows: MailRow[], marks: Partial<MailRow>) => changing(rows, (row) => ({ ...row, ...marks }));

const marking = new Map<string, Promise<unknown>>();

/**
 * The native side gives each mark its own thread: of two marks of one mail sent together, the earlier could land
 * last and win. A mark waits for the ones still under way on any of its mails.
 */
function afterEarlierMarks<T>(rows: MailRow[], command: () => Promise<T>): Promise<T> {
  const keys = rows.map(rowKey);
  const done = Promise.allSettled(keys.map((key) => marking.get(key))).then(command);
  for (const key of keys) marking.set(key, done);
  const forget = () => keys.forEach((key) => marking.get(key) === done && marking.delete(key));
  done.then(forget, forget);
  return done;
}

export async function markSeen(rows: MailRow[], seen: boolean) {
  const send = (together: MailRow[]) => {
    const { email, folder, uid } = together[0]!;
    return afterEarlierMarks(together, () =>
      together.length === 1
        ? api.markSeen(email.account_id, folder, uid, seen)
        : api.markSeenMany(
            email.account_id,
            folder,
            together.map((row) => row.uid),
            seen,
          ),
    );
  };
  if (rows.length === 0) return false;
  const done = await attempt(setting(rows, { seen }), () =>
    Promise.all([...groupBy(rows, placeOf).values()].map(send)),
  );
  void reloadServerFolders();
  return done !== null;
}

export const unseenRows = (lines: Line[]) => lines.flatMap(receivedRows).filter((row) => !row.seen);

export const toggleSeen = (line: Line) =>
  line.unread > 0 ? markSeen(unseenRows([line]), true) : markSeen([line.lead], false);

export async function markLinesRead(lines: Line[]) {
  const rows = unseenRows(lines);
  if (await markSeen(rows, true)) notify(tCount('bulk.markedRead', rows.length), { undo: () => markSeen(rows, false) });
}

export function toggleStar(row: MailRow) {
  const starred = !row.starred;
  return attempt(setting([row], { starred }), () => api.setStar(row.email.account_id, row.folder, row.uid, starred));
}

export function toggleFlag(row: MailRow) {
  const flagged = !row.flagged;
  return attempt(setting([row], { flagged }), () =>
    afterEarlierMarks([row], () => api.markFlagged(row.email.account_id, row.folder, row.uid, flagged)),
  );
}

async function setHandled(rows: MailRow[], handled: boolean) {
  const send = ({ email, uid }: MailRow) => api.markHandled(email.account_id, uid, handled);
  const done = await attempt(setting(rows, { replied: handled }), () => Promise.all(rows.map(send)));
  void reloadReplyDrafts();
  return done !== null;
}

async function setHandledWithUndo(rows: MailRow[], handled: boolean, notice: (count: number) => string) {
  const targets = rows.filter((row) => isInboxRow(row) && row.replied !== handled);
  if (targets.length > 0 && (await setHandled(targets, handled)))
    notify(notice(targets.length), { undo: () => setHandled(targets, !handled) });
}

export async function toggleHandled(line: Line) {
  if (!isInboxRow(line.lead)) return;
  const handled = !line.lead.replied;
  await setHandledWithUndo(receivedRows(line), handled, () => t(handled ? 'handled.done' : 'handled.undone'));
}

export function markLinesHandled(lines: Line[]) {
  const waiting = lines.flatMap(receivedRows).filter((row) => !isAnswered(row));
  return setHandledWithUndo(waiting, true, (count) => tCount('stale.done', count));
}

/** `at` is a local stamp; null removes the reminder. */
export async function setReminder(row: MailRow, at: string | null) {
  if (!isInboxRow(row)) return;
  try {
    await api.setReminder(row.email.account_id, row.uid, at);
    notify(at ? t('reminder.done', { when: formatMoment(parseDate(at)) }) : t('reminder.removed'));
    await reloadReminders();
  } catch (error) {
    showError(error);
  }
}
