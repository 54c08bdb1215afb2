import { api, type AccountConfig, type MailRow } from '../bridge';
import { groupBy } from '../lib/collections';
import { loadKeepingEdits } from './edits';
import { fromEachAccount } from './failures';
import { reloadServerFolders, setServerFolders } from './loading';
import { INBOX, newestFirst, rowKey } from './model/mail';
import { folderWithRole } from './model/serverFolders';
import { isRemote, mailbox, searchedPath, selectedAccounts, useMailbox, type RemoteView } from './state';

export const FOLDER_ROWS = 50;
const SEARCH_ROWS = 40;

type FolderView = Exclude<RemoteView, { kind: 'search' }>;

function accountsOf(view: RemoteView): AccountConfig[] {
  if (view.kind === 'search' && !view.accountId) return selectedAccounts();
  return (mailbox().accounts ?? []).filter(({ id }) => view.kind === 'role' || id === view.accountId);
}

const knownPath = (view: FolderView, accountId: string) =>
  view.kind === 'folder' ? view.folder.path : folderWithRole(mailbox().serverFolders[accountId], view.role)?.path;

async function cachedRows(view: FolderView, accountId: string): Promise<MailRow[]> {
  const path = knownPath(view, accountId);
  return path ? api.cachedServerFolder(accountId, path, FOLDER_ROWS).catch(() => []) : [];
}

async function liveRows(view: FolderView, accountId: string): Promise<MailRow[]> {
  if (!knownPath(view, accountId)) setServerFolders(accountId, await api.refreshServerFolders(accountId));
  const path = knownPath(view, accountId);
  return path ? api.openServerFolder(accountId, path, FOLDER_ROWS) : [];
}

// The hits come back under a storage label, which no server knows: they get the folder that was searched.
// A hit that the inbox already lists is replaced by that row, which carries its sorting and its marks.
async function searchHits(view: RemoteView & { kind: 'search' }, accountId: string): Promise<MailRow[]> {
  const path = searchedPath(view, accountId);
  // An account without that folder has nothing there: its inbox is not what was asked for.
  if (view.role && !path) return [];
  const { folder, rows } = await api.searchServer(accountId, path, view.query, SEARCH_ROWS);
  const listed = new Map(mailbox().rows.map((row) => [rowKey(row), row]));
  return rows
    .map((row) => ({ ...row, folder: folder.toUpperCase() === INBOX ? undefined : folder }))
    .map((row) => listed.get(rowKey(row)) ?? row);
}

let latestRequest = 0;

/** Fills the open view from the local copy, then from the server. */
export async function reloadRemoteView() {
  const { view } = mailbox();
  const request = ++latestRequest;
  if (!isRemote(view)) return;
  const accounts = accountsOf(view);
  const isCurrent = () => request === latestRequest;
  useMailbox.setState({ remoteLoading: true });

  const stored = new Map<string, MailRow[]>();
  if (view.kind !== 'search') {
    const rows = await loadKeepingEdits('remoteRows', async () => {
      for (const { id } of accounts) stored.set(id, await cachedRows(view, id));
      return [...stored.values()].flat();
    });
    if (!isCurrent()) return;
    if (rows.length > 0) useMailbox.setState({ remoteRows: rows.sort(newestFirst) });
    // An account the server then fails keeps this copy, which must keep the edits that landed while it was read.
    const byAccount = groupBy(rows, (row) => row.email.account_id);
    for (const id of stored.keys()) stored.set(id, byAccount.get(id) ?? []);
  }

  // An account that cannot be reached keeps showing its local copy.
  const answered = new Set<string>();
  const rows = await loadKeepingEdits('remoteRows', async () => {
    await fromEachAccount(accounts, async ({ id }) => {
      stored.set(id, await (view.kind === 'search' ? searchHits(view, id) : liveRows(view, id)));
      answered.add(id);
    });
    return [...stored.values()].flat();
  });
  if (!isCurrent()) return;
  const remoteComplete = view.kind === 'search' || [...stored.values()].every(({ length }) => length < FOLDER_ROWS);
  const remoteFailed = answered.size < accounts.length;
  useMailbox.setState({ remoteRows: rows.sort(newestFirst), remoteLoading: false, remoteComplete, remoteFailed });
  void reloadServerFolders();
}
