import { FolderSync } from 'lucide-react';
import { useEffect } from 'react';
import { api, type FoldersToServer } from '../bridge';
import { t, tCount } from '../i18n';
import { sum } from '../lib/collections';
import { onPageEvent } from '../lib/pageEvents';
import { ErrorLine, SwitchCard, useLoad, useTask } from '../ui';

function PendingMoves({ pending }: Pick<FoldersToServer, 'pending'>) {
  const total = sum(pending, ([, , count]) => count);
  if (total === 0) return <p className="pv-hint">{t('toServer.nothing')}</p>;
  return (
    <div className="pv-panel rule-text">
      <h3>{tCount('toServer.pending', total)}</h3>
      {pending.map(([account, folder, count]) => (
        <p key={`${account} ${folder}`} className="pv-row">
          <span className="pv-ellipsis">{folder}</span>
          <span className="pv-hint pv-grow pv-ellipsis">{account}</span>
          <strong>{count}</strong>
        </p>
      ))}
    </div>
  );
}

export function FoldersToServerCard() {
  const { data, error, reload } = useLoad(api.foldersToServer, []);
  const change = useTask();
  useEffect(() => onPageEvent('plivet:mailbox-changed', reload), [reload]);

  return (
    <SwitchCard
      icon={FolderSync}
      title={t('toServer.title')}
      lead={data && t(data.enabled ? 'toServer.on' : 'toServer.off')}
      checked={data?.enabled}
      onChange={(enabled) => change.run(() => api.setFoldersToServer(enabled).then(reload))}
    >
      <ErrorLine error={change.error ?? error} />
      {data?.enabled === false && <PendingMoves pending={data.pending} />}
    </SwitchCard>
  );
}
