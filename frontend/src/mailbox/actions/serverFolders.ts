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

export async function renameServerFolder(accountId: string, folder: RemoteFolder) {
  const name = await askText({ title: t('folders.rename'), label: t('category.name'), initial: folder.name });
  if (name && name !== folder.name)
    await changeServerFolders(accountId, api.renameServerFolder(accountId, folder.path, name), folder);
}

export async function deleteServerFolder(accountId: string, folder: RemoteFolder) {
  const confirmed = await askDestructive(t('folders.remove'), t('folders.removeServerConfirm', { name: folder.name }));
  if (confirmed) await changeServerFolders(accountId, api.deleteServerFolder(accountId, folder.path), folder);
}
