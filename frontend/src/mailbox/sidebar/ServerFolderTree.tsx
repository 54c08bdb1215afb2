import {
  Archive,
  Bookmark,
  ChevronDown,
  ChevronRight,
  Ellipsis,
  FilePen,
  Flag,
  Folder,
  Inbox,
  Mails,
  Plus,
  Send,
  ShieldAlert,
  Trash2,
} from 'lucide-react';
import { memo, useEffect, type MouseEvent } from 'react';
import { api, type FolderRole } from '../../bridge';
import { t, useLanguage } from '../../i18n';
import { ignoreFailure } from '../../lib/errors';
import { IconButton, NavItem, openMenu, useDropTarget, useFocusKeeper } from '../../ui';
import { canFileOnServer, fileOnServer } from '../actions/moves';
import { openView } from '../actions/navigation';
import { newServerFolder } from '../actions/serverFolders';
import { setLayout, useLayout } from '../layout';
import { lineOf } from '../listing';
import { setServerFolders } from '../loading';
import { serverFolderMenu } from '../menus/sidebarMenus';
import { folderSections, type FolderNode } from '../model/serverFolders';
import { useMailbox } from '../state';
import { folderName } from '../viewTitle';

export const ROLE_ICONS = {
  inbox: Inbox,
  drafts: FilePen,
  sent: Send,
  junk: ShieldAlert,
  trash: Trash2,
  all: Mails,
  archive: Archive,
  flagged: Flag,
  important: Bookmark,
};

/** With more top-level folders than this, the section starts folded. */
const FEW_FOLDERS = 8;

function FolderEntry({
  accountId,
  folder,
  depth,
  onChanged,
}: FolderNode & { accountId: string; onChanged: () => void }) {
  const current = useMailbox(({ view }) => view.kind === 'folder' && view.folder.path === folder.path);
  const takesMail = folder.selectable && folder.role !== 'drafts';
  const drop = useDropTarget({
    'application/x-plivet-uid': takesMail && {
      takes: (key) => canFileOnServer(lineOf(key), accountId),
      drop: (key) => {
        const line = lineOf(key);
        if (canFileOnServer(line, accountId)) void fileOnServer(line, folder);
      },
    },
  });
  const showMenu = (event: MouseEvent) => openMenu(event, serverFolderMenu(accountId, folder, onChanged));
  const Icon = folder.role ? ROLE_ICONS[folder.role] : Folder;
  const name = folderName(folder);

  return (
    <div className="nav-entry" onContextMenu={showMenu} {...drop}>
      <NavItem
        icon={<Icon size={15} />}
        label={name}
        title={name}
        depth={depth}
        count={folder.unseen}
        current={current}
        disabled={!folder.selectable}
        onClick={() => openView({ kind: 'folder', accountId, folder })}
      />
      <IconButton small icon={Ellipsis} label={t('group.actions', { name })} aria-haspopup="menu" onClick={showMenu} />
    </div>
  );
}

// Memoised: the sidebar draws again for every mail marked seen, and the tree shows the server's own counts.
export const ServerFolderTree = memo(function ServerFolderTree({
  accountId,
  hiddenRoles,
}: {
  accountId: string;
  hiddenRoles: FolderRole[];
}) {
  useLanguage();
  const { roles, underInbox, own } = folderSections(useMailbox(({ serverFolders }) => serverFolders[accountId]) ?? []);
  const openPath = useMailbox(({ view }) => view.kind === 'folder' && view.folder.path);
  const ownOpen = useLayout((layout) => layout['folders.ownOpen']);
  // A folder renamed or removed from its menu takes its entry away, and the focus with it: the tree's head takes it.
  const { element: head, keepFocus } = useFocusKeeper<HTMLButtonElement>();

  // The stored list is already shown; offline, it simply stays.
  useEffect(() => {
    api.refreshServerFolders(accountId).then((folders) => setServerFolders(accountId, folders), ignoreFailure);
  }, [accountId]);

  const few = own.filter(({ depth }) => depth === 0).length <= FEW_FOLDERS;
  const open = ownOpen[accountId] ?? (few || own.some(({ folder }) => folder.path === openPath));
  const entries = (nodes: FolderNode[]) =>
    nodes.map((node) => <FolderEntry key={node.folder.path} accountId={accountId} onChanged={keepFocus} {...node} />);
  const Chevron = open ? ChevronDown : ChevronRight;

  return (
    <div className="folder-tree" role="group" aria-label={t('folders.serverTitle')}>
      {entries(underInbox)}
      {entries(roles.filter(({ role }) => !hiddenRoles.includes(role!)).map((folder) => ({ folder, depth: 0 })))}
      <div className="pv-row folder-tree-head">
        <button
          ref={head}
          type="button"
          className="pv-row pv-grow pv-hint"
          aria-expanded={open}
          onClick={() => setLayout('folders.ownOpen', { ...ownOpen, [accountId]: !open })}
        >
          <Chevron size={14} /> {t('folders.title')}
        </button>
        <IconButton small icon={Plus} label={t('folders.new')} onClick={() => newServerFolder(accountId)} />
      </div>
      {open && entries(own)}
    </div>
  );
});
