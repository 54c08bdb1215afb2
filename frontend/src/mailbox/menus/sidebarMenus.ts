import { FolderOpen, FolderPlus, Pencil, Trash2 } from 'lucide-react';
import { api, type RemoteFolder } from '../../bridge';
import { t } from '../../i18n';
import type { MenuItems } from '../../ui';
import { accountIds, changeAccount, moveAccount } from '../actions/accounts';
import { openView } from '../actions/navigation';
import { deleteServerFolder, newServerFolder, renameServerFolder } from '../actions/serverFolders';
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

export const accountMenu = (id: string, startRenaming: () => void): MenuItems => [
  { label: t('mailbox.rename'), icon: Pencil, run: startRenaming },
  colorMenu(ACCOUNT_COLORS, mailbox().accountColors[id], (color) => changeAccount(api.setAccountColor(id, color))),
  ...reorderItems(accountIds(), id, (neighbour) => moveAccount(id, neighbour)),
];

/** `done` is told once the folders have changed, which may have taken away the entry that had the focus. */
export const serverFolderMenu = (accountId: string, folder: RemoteFolder, done: () => void): MenuItems => [
  folder.selectable && {
    label: t('folders.open'),
    icon: FolderOpen,
    run: () => openView({ kind: 'folder', accountId, folder }),
  },
  { label: t('folders.newSub'), icon: FolderPlus, run: () => newServerFolder(accountId, folder).then(done) },
  !folder.role && {
    label: t('folders.rename'),
    icon: Pencil,
    run: () => renameServerFolder(accountId, folder).then(done),
  },
  !folder.role && {
    label: t('folders.remove'),
    icon: Trash2,
    danger: true,
    run: () => deleteServerFolder(accountId, folder).then(done),
  },
];
