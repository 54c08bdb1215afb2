import { CheckCheck, CloudOff, FolderOpen, Inbox, PenLine, RefreshCw, SearchX, Sparkles } from 'lucide-react';
import type { SyncProgress } from '../../bridge';
import { t, tCount } from '../../i18n';
import { bucketInfo } from '../../i18n/tables';
import { Button, EmptyState, HUES, Loading } from '../../ui';
import { searchServer } from '../actions/navigation';
import { runPass } from '../actions/passes';
import { unsortedCount } from '../listing';
import { reloadRemoteView } from '../remoteViews';
import { ALL_ACCOUNTS, isRemote, listFilter, type MailboxState, useMailbox } from '../state';
import { passStatus } from '../SyncProgressPanel';
import { TILE_ICONS } from '../Tiles';

const passageUnderWay = ({ passages, accountId }: MailboxState): SyncProgress | undefined =>
  accountId === ALL_ACCOUNTS ? Object.values(passages)[0] : passages[accountId];

export function EmptyList() {
  const { view, rows, loaded, remoteLoading, remoteFailed, pass, inboxRead } = useMailbox();
  const query = useMailbox(listFilter);
  const unsorted = useMailbox(unsortedCount);
  const passage = useMailbox(passageUnderWay);
  if (isRemote(view) ? remoteLoading : !loaded) return <Loading />;
  if (isRemote(view) && remoteFailed) {
    return (
      <EmptyState icon={CloudOff} title={t('folders.unreachable')} text={t('folders.unreachableHint')}>
        <Button icon={RefreshCw} onClick={reloadRemoteView}>
          {t('common.retry')}
        </Button>
      </EmptyState>
    );
  }
  if (query.trim()) {
    return (
      <EmptyState icon={SearchX} title={t('search.none')} text={t('search.noneLoaded')}>
        <Button onClick={searchServer}>{t('search.onServer')}</Button>
      </EmptyState>
    );
  }
  if (view.kind === 'search')
    return <EmptyState icon={SearchX} title={t('search.none')} text={t('search.noneOnServer')} />;
  if (isRemote(view)) return <EmptyState icon={FolderOpen} title={t('folders.emptyFolder')} />;
  if (view.kind === 'replies')
    return <EmptyState icon={PenLine} title={t('drafts.none')} text={t('drafts.readyHint')} />;
  if (rows.length === 0 && passage) {
    return <EmptyState icon={RefreshCw} title={t('inbox.syncing')} text={passStatus(passage)} />;
  }
  if (rows.length === 0 && !inboxRead) {
    return (
      <EmptyState icon={Inbox} title={t('inbox.empty')} text={t('inbox.emptyHint')}>
        <Button variant="primary" icon={RefreshCw} busy={pass !== null} onClick={() => runPass('full')}>
          {t('inbox.firstPass')}
        </Button>
      </EmptyState>
    );
  }
  if (view.kind !== 'bucket')
    return <EmptyState icon={CheckCheck} color={HUES.green} title={t('inbox.allRead')} text={t('unread.none')} />;
  const { bucket } = view;
  if (bucket === 'answer' && unsorted > 0)
    return <EmptyState icon={Sparkles} title={tCount('inbox.unsorted', unsorted)} text={t('inbox.unsortedHint')} />;
  return (
    <EmptyState
      icon={TILE_ICONS[bucket]}
      color={bucketInfo(bucket).color}
      title={t(`bucket.${bucket}.empty`)}
      text={t(`bucket.${bucket}.emptyHint`)}
    />
  );
}
