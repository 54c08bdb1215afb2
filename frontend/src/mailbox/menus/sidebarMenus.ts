import { FolderOpen, FolderPlus, Pencil, Trash2 } from 'lucide-react';
import { api, type RemoteFolder } from '../../bridge';
import { t } from '../../i18n';
import { movedTo } from '../../lib/collections';
import { announce } from '../../lib/pageEvents';
import { askDestructive, askText, type MenuItems } from '../../ui';
import { openSortedInbox, openView } from '../actions/navigation';
import { showError } from '../failures';
import { setServerFolders } from '../loading';
import { isWithin } from '../model/serverFolders';
import { mailbox } from '../state';
import { colorMenu, reorderItems } from './commonItems';

const ACCOUNT_COLORS = {
  orange: '#ff5b36',
  amber: '#d97706',
  green: '#16a34a',
  teal: '#0d9488',
  blue: '#2563eb',
  navy: '#1f2a6b',
  violet: '#7c3aed',
  pink: '#db2777',
};

const accountIds = () => (mailbox().accounts ?? []).map(({ id }) => id);

export const changeAccount = (command: Promise<unknown>) =>
  command.then(() => announce('plivet:accounts-changed'), showError);

export const moveAccount = (id: string, targetId: string) =>
  changeAccount(api.setAccountOrder(movedTo(accountIds(), id, targetId)));

export const accountMenu = (id: string, startRenaming: () => void): MenuItems => [
  { label: t('mailbox.rename'), icon: Pencil, run: startRenaming },
  colorMenu(ACCOUNT_COLORS, mailbox().accountColors[id], (color) => changeAccount(api.setAccountColor(id, color))),
  ...reorderItems(accountIds(), id, (neighbour) => moveAccount(id, neighbour)),
];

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

async function renameServerFolder(accountId: string, folder: RemoteFolder) {
  const name = await askText({ title: t('folders.rename'), label: t('category.name'), initial: folder.name });
  if (name && name !== folder.name)
    await changeServerFolders(accountId, api.renameServerFolder(accountId, folder.path, name), folder);
}

async function deleteServerFolder(accountId: string, folder: RemoteFolder) {
  const confirmed = await askDestructive(t('folders.remove'), t('folders.removeServerConfirm', { name: folder.name }));
  if (confirmed) await changeServerFolders(accountId, api.deleteServerFolder(accountId, folder.path), folder);
}

export const serverFolderMenu = (accountId: string, folder: RemoteFolder): MenuItems => [
  folder.selectable && {
    label: t('folders.open'),
    icon: FolderOpen,
    run: () => openView({ kind: 'folder', accountId, folder }),
  },
  { label: t('folders.newSub'), icon: FolderPlus, run: () => newServerFolder(accountId, folder) },
  !folder.role && { label: t('folders.rename'), icon: Pencil, run: () => renameServerFolder(accountId, folder) },
  !folder.role && {
    label: t('folders.remove'),
    icon: Trash2,
    danger: true,
    run: () => deleteServerFolder(accountId, folder),
  },
];
