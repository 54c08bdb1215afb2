import { api, type BinRole } from '../../bridge';
import { t, tCount } from '../../i18n';
import { sum } from '../../lib/collections';
import { askConfirm, notify } from '../../ui';
import { fromEachAccount } from '../failures';
import { mailbox, selectedAccounts, useMailbox } from '../state';
import { reloadEverything } from './attempt';

/** Empties the open bin, after showing what it holds. Mail that arrives there meanwhile is spared. */
export async function emptyBin(role: BinRole) {
  const accounts = mailbox().view.kind === 'role' ? (mailbox().accounts ?? []) : selectedAccounts();
  const statuses = await fromEachAccount(accounts, async (account) => ({
    account,
    ...(await api.binStatus(account.id, role)),
  }));
  const bins = statuses.filter(({ count }) => count > 0);
  if (bins.length === 0) return statuses.length === accounts.length ? notify(t(`bins.${role}Empty`)) : undefined;

  const confirmed = await askConfirm({
    title: t(role === 'trash' ? 'bins.confirmTrashTitle' : 'bins.confirmJunkTitle'),
    confirm: t('bins.deleteForever'),
    danger: true,
    text: (
      <>
        <ul className="bin-list">
          {bins.map(({ account, path, count }) => (
            <li key={account.id} className="pv-row">
              <span className="pv-grow">
                {account.email} ({path})
              </span>
              <strong>{tCount('bins.count', count)}</strong>
            </li>
          ))}
        </ul>
        <p>{t('bins.irreversible')}</p>
        <p className="pv-hint">{t('bins.confirmText')}</p>
      </>
    ),
  });
  if (!confirmed) return;

  const maxUids = new Map(bins.map(({ account, max_uid }) => [account, max_uid]));
  const deleted = await fromEachAccount([...maxUids.keys()], (account) =>
    api.emptyBin(account.id, role, maxUids.get(account)!),
  );
  if (deleted.length > 0)
    notify(
      tCount(
        'bins.done',
        sum(deleted, (count) => count),
      ),
    );
  useMailbox.setState({ selectedKey: null });
  await reloadEverything();
}
