import { api, type BinRole } from '../../bridge';
import { t, tCount } from '../../i18n';
import { sum } from '../../lib/collections';
import { askConfirm, notify } from '../../ui';
import { fromEachAccount } from '../failures';
import { selectedLine } from '../listing';
import { mailbox, selectedAccounts, useMailbox } from '../state';
import { reloadEverything } from './attempt';

/**
 * Empties the open bin, after showing what it holds. Mail that arrives there meanwhile is spared, and a bin that its
 * server has renumbered since is left whole: its new UIDs up to the count may be of that mail.
 */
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

  const binOf = new Map(bins.map((bin) => [bin.account, bin]));
  const emptied = await fromEachAccount([...binOf.keys()], async (account) => {
    const bin = binOf.get(account)!;
    return { ...bin, deleted: await api.emptyBin(account.id, role, bin.max_uid, bin.uid_validity) };
  });
  if (emptied.length > 0)
    notify(
      tCount(
        'bins.done',
        sum(emptied, ({ deleted }) => deleted),
      ),
    );
  // The reader lets go of a mail that is no more; one that came in meanwhile, or whose bin failed, stays open.
  const { lead } = selectedLine() ?? {};
  const wasDeleted = ({ account, path, max_uid }: (typeof emptied)[number]) =>
    lead?.email.account_id === account.id && lead.folder === path && lead.uid <= max_uid;
  if (emptied.some(wasDeleted)) useMailbox.setState({ selectedKey: null });
  await reloadEverything();
}
