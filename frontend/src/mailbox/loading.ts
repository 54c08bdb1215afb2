import { api, type RemoteFolder } from '../bridge';
import { coalesced } from '../lib/coalesced';
import { groupBy } from '../lib/collections';
import { ignoreFailure } from '../lib/errors';
import { loadKeepingEdits } from './edits';
import { fromEachAccount, showError } from './failures';
import { inboxKey, isInboxRow, newestFirst, reusingKnownRows, rowKey } from './model/mail';
import { mailbox, selectedAccounts, useMailbox, type MailboxState } from './state';

const INBOX_ROWS = 5000;
const SENT_ROWS = 50;
const SUGGESTED_ROWS = 200;

/** A reload of one part of the state. What was read for an account that is no longer selected is dropped. */
function reloader(read: () => Promise<Partial<MailboxState>>) {
  const reload = coalesced(async () => {
    const { accountId } = mailbox();
    try {
      const update = await read();
      if (accountId === mailbox().accountId) useMailbox.setState(update);
      else void reload();
    } catch (error) {
      showError(error);
    }
  });
  return reload;
}

// An account whose mail cannot be read now keeps showing what was read of it before, beside the error.
const reloadRows = reloader(async () => {
  const accounts = selectedAccounts();
  const answered = new Set<string>();
  const rows = await loadKeepingEdits('rows', async () => {
    const fresh = await fromEachAccount(accounts, async ({ id }) => {
      const listed = await api.listMessages(id, INBOX_ROWS);
      answered.add(id);
      return listed;
    });
    const unanswered = new Set(accounts.map(({ id }) => id).filter((id) => !answered.has(id)));
    return [...fresh.flat(), ...mailbox().rows.filter((row) => unanswered.has(row.email.account_id))];
  });
  return { rows: reusingKnownRows(rows, mailbox().rows), loaded: true };
});

// Sent mail only completes conversations, and its first reading needs the server: the inbox does not wait for it.
const reloadSent = reloader(async () => {
  const lists = await Promise.all(selectedAccounts().map(({ id }) => api.listSent(id, SENT_ROWS).catch(() => [])));
  return { sent: reusingKnownRows(lists.flat(), mailbox().sent) };
});

// The rows come account after account: cut as they come, they would leave the later accounts out.
export const reloadSuggestions = reloader(async () => {
  const newest = mailbox().rows.filter(isInboxRow).sort(newestFirst).slice(0, SUGGESTED_ROWS);
  const byAccount = groupBy(newest, (row) => row.email.account_id);
  const answers = [...byAccount].map(async ([id, rows]) => {
    const suggestions = await api
      .suggestFiling(
        id,
        rows.map(({ uid }) => uid),
      )
      .catch(() => []);
    return suggestions.map((suggestion) => [inboxKey(id, suggestion.uid), suggestion] as const);
  });
  return { suggestions: new Map((await Promise.all(answers)).flat()) };
});

export const reloadReplyDrafts = reloader(async () => ({
  replyDrafts: new Map((await api.listReplyDrafts()).map((draft) => [rowKey(draft.row), draft])),
}));

export const reloadReminders = reloader(async () => {
  const waiting = (await api.listReminders()).filter(({ sent }) => !sent);
  return { reminders: new Map(waiting.map((reminder) => [inboxKey(reminder.account_id, reminder.uid), reminder])) };
});

export const reloadServerFolders = reloader(async () => {
  const lists = (mailbox().accounts ?? []).map(
    async ({ id }) => [id, await api.serverFolders(id).catch(() => [])] as const,
  );
  return { serverFolders: Object.fromEntries(await Promise.all(lists)) };
});

export const reloadFolders = reloader(async () => ({ folders: await api.listFolders() }));
export const reloadSenderRules = reloader(async () => ({ senderRules: await api.listSenderRules() }));
export const reloadScheduled = reloader(async () => ({ scheduled: await api.listScheduled() }));

/** Takes a fresh folder list, which may have taken away or brought the folder that a suggestion names. */
export function setServerFolders(accountId: string, folders: RemoteFolder[]) {
  useMailbox.setState(({ serverFolders }) => ({ serverFolders: { ...serverFolders, [accountId]: folders } }));
  void reloadSuggestions();
  return folders;
}

/** Resolves once the inbox rows are fresh. They are asked for first, as the list waits for nothing else. */
export async function reloadMail() {
  const rows = reloadRows();
  void reloadSent();
  void reloadReplyDrafts();
  void reloadServerFolders();
  await rows;
  void reloadSuggestions();
}

const learningAccounts = new Set<string>();

/**
 * Lets the native side learn where each sender's mail is usually filed, which it does once a week, and again after
 * a learning that failed.
 */
export function learnFiling() {
  for (const { id } of mailbox().accounts ?? []) {
    if (learningAccounts.has(id)) continue;
    learningAccounts.add(id);
    api
      .learnFiling(id)
      .then((learnt) => (learnt ? reloadSuggestions() : undefined), ignoreFailure)
      .finally(() => learningAccounts.delete(id));
  }
}
