// The mail server's own folders, as opposed to the user's categories, which are the store's local folders.

import { api, type RemoteFolder } from '../../bridge';
import { t } from '../../i18n';
import { askDestructive, askText } from '../../ui';
import { showError } from '../failures';
import { setServerFolders } from '../loading';
import { isWithin } from '../model/serverFolders';
import { mailbox } from '../state';
import { openSortedInbox } from './navigation';

/** Takes the folder list that a command answers. A view of the folder that went away, or of a child, closes. */
async function changeServerFolders(accountId: string, command: Promise<RemoteFolder[]>, gone?: RemoteFolder) {
  try {
    setServerFolders(accountId, await command);
    const { view } = mailbox();
    if (gone && view.kind === 'folder' && view.accountId === accountId && isWithin(view.folder.path, gone))
      openSortedInbox();
  } catch (error) {
    showError(error);
  }
}

export async function newServerFolder(accountId: string, parent?: RemoteFolder) {
  const name = await askText({
    title: t(parent ? 'folders.newSub' : 'folders.new'),
    label: t('folders.namePrompt'),
    confirm: t('category.create'),
  });
  if (name) await changeServerFolders(accountId, api.createServerFolder(accountId, parent?.path, name));
}

/** The folders renamed from this window, in order, so that what was said of a folder finds it where it went. */
const renames: { accountId: string; from: RemoteFolder; to: string }[] = [];

/** A mark in the renames, after which `followRenames` takes them. */
export const renamesSoFar = () => renames.length;

/** Where the folder at `path` lies after the renames made since the mark `since`, a subfolder with its parent. */
export const followRenames = (accountId: string, path: string, since: number) =>
  renames
    .slice(since)
    .reduce(
      (current, { accountId: of, from, to }) =>
        of === accountId && isWithin(current, from) ? to + current.slice(from.path.length) : current,
      path,
    );

/** The path that the server gave a folder renamed in place: the one path beside it that it did not list before. */
function renamedPath(before: RemoteFolder[], after: RemoteFolder[], folder: RemoteFolder, name: string) {
  const known = new Set(before.map(({ path }) => path));
  const fresh = after.filter(({ path, parent }) => !known.has(path) && parent === folder.parent);
  const found = fresh.length > 1 ? fresh.filter((candidate) => candidate.name === name.trim()) : fresh;
  return found.length === 1 ? found[0]!.path : undefined;
}

export async function renameServerFolder(accountId: string, folder: RemoteFolder) {
  const name = await askText({ title: t('folders.rename'), label: t('category.name'), initial: folder.name });
  if (!name || name === folder.name) return;
  const before = mailbox().serverFolders[accountId] ?? [];
  const renamed = api.renameServerFolder(accountId, folder.path, name).then((after) => {
    const to = renamedPath(before, after, folder, name);
    if (to) renames.push({ accountId, from: folder, to });
    return after;
  });
  await changeServerFolders(accountId, renamed, folder);
}

export async function deleteServerFolder(accountId: string, folder: RemoteFolder) {
  const confirmed = await askDestructive(t('folders.remove'), t('folders.removeServerConfirm', { name: folder.name }));
  if (confirmed) await changeServerFolders(accountId, api.deleteServerFolder(accountId, folder.path), folder);
}
