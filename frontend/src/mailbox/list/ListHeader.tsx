import { ArrowLeft, ChevronsDownUp, ChevronsUpDown, FolderPlus, Trash2 } from 'lucide-react';
import type { BinRole } from '../../bridge';
import { t } from '../../i18n';
import { Button, IconButton, Spinner, useTask } from '../../ui';
import { emptyBin } from '../actions/bins';
import { newCategory } from '../actions/categories';
import { isBin } from '../actions/moves';
import { openSortedInbox, openView, searchServer } from '../actions/navigation';
import { setLayout, useLayout } from '../layout';
import { listing, useDerived } from '../listing';
import { FOLDER_ROWS } from '../remoteViews';
import { isRemote, listFilter, roleOf, useMailbox, type MailboxView } from '../state';
import { viewTitle } from '../viewTitle';

function FoldAll() {
  const keys = useDerived(listing).groups.map(({ key }) => key);
  const folded = useLayout(({ foldedGroups }) => foldedGroups);
  const allFolded = keys.every((key) => folded.includes(key));
  const others = folded.filter((key) => !keys.includes(key));
  return (
    <IconButton
      icon={allFolded ? ChevronsUpDown : ChevronsDownUp}
      label={t(allFolded ? 'inbox.unfoldAll' : 'inbox.foldAll')}
      onClick={() => setLayout('foldedGroups', allFolded ? others : [...others, ...keys])}
    />
  );
}

function EmptyBin({ role }: { role: BinRole }) {
  const { busy, run } = useTask();
  return (
    <Button small icon={Trash2} busy={busy} onClick={() => run(() => emptyBin(role))}>
      {t(role === 'trash' ? 'bins.emptyTrash' : 'bins.emptyJunk')}
    </Button>
  );
}

/** The bin that the list shows, as the bin commands find it. */
function shownBin(view: MailboxView): BinRole | null {
  const role = roleOf(view);
  if (role !== 'trash' && role !== 'junk') return null;
  if (view.kind === 'role') return role;
  return view.kind === 'folder' && isBin(view.accountId, view.folder.path, role) ? role : null;
}

export function ListHeader() {
  const { view, remoteLoading, remoteComplete } = useMailbox();
  const query = useMailbox(listFilter);
  const bin = shownBin(view);
  const unreadOf = view.kind === 'unread' && view.bucket;
  const remote = isRemote(view);
  return (
    <header className="list-header">
      {view.kind === 'search' && (
        <IconButton small icon={ArrowLeft} label={t('inbox.backToAll')} onClick={openSortedInbox} />
      )}
      <h2 className="pv-ellipsis">{viewTitle(view)}</h2>
      {remote && remoteLoading && <Spinner />}
      <span className="pv-grow pv-hint pv-ellipsis">
        {remote && !remoteLoading && !remoteComplete && t('folders.newest', { n: FOLDER_ROWS })}
      </span>
      {query.trim() ? (
        <Button small variant="link" onClick={searchServer}>
          {t('search.onServer')}
        </Button>
      ) : (
        <>
          {unreadOf && (
            <Button small variant="link" onClick={() => openView({ kind: 'bucket', bucket: unreadOf })}>
              {t('filed.showAll')}
            </Button>
          )}
          {bin && <EmptyBin role={bin} />}
          {view.kind === 'bucket' && view.bucket === 'filed' && (
            <>
              <IconButton icon={FolderPlus} label={t('category.new')} onClick={() => newCategory()} />
              <FoldAll />
            </>
          )}
        </>
      )}
    </header>
  );
}
