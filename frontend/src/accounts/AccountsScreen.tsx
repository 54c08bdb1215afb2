import { Filter } from 'lucide-react';
import { useEffect } from 'react';
import { api, listen, type AccountConfig } from '../bridge';
import { t } from '../i18n';
import { announce, onPageEvent } from '../lib/pageEvents';
import { ErrorLine, notify, Page, SwitchCard, useFocusKeeper, useLoad, useTask } from '../ui';
import { AccountCard, UnreadableAccountCard } from './AccountCard';
import { AddAccountCard, ImportCard } from './AddAccount';

function GmailFiltersCard() {
  const { data: respected, error: unread, setData } = useLoad(api.gmailFiltersRespected, []);
  const { busy, error, run } = useTask();

  async function toggle(wanted: boolean) {
    if (busy) return;
    setData(wanted);
    if (!(await run(() => api.setGmailFiltersRespected(wanted)))) setData(!wanted);
  }

  return (
    <SwitchCard
      icon={Filter}
      title={t('gmailFilters.title')}
      lead={
        respected === undefined ? undefined : t(respected ? 'gmailFilters.respectedLead' : 'gmailFilters.ignoredLead')
      }
      checked={respected}
      onChange={toggle}
    >
      <ErrorLine error={error ?? unread} />
    </SwitchCard>
  );
}

export function AccountsScreen() {
  const { data: accounts = [], error, reload } = useLoad(api.accountsOverview, []);
  // A removed account's card goes with the button that had the focus: the screen's heading takes it, not the page.
  const { element: heading, keepFocus } = useFocusKeeper<HTMLHeadingElement>();

  // Counts and the last sort change as the inbox does, whoever fetched it. What the cards change is told to the other
  // screens, and to this one too: a sign-in answers minutes later, perhaps to the screen that was left meanwhile.
  useEffect(() => {
    const stops = [
      listen('inbox-updated', reload),
      listen('mail-filed', reload),
      onPageEvent('plivet:accounts-changed', () => void reload().then(keepFocus)),
    ];
    return () => stops.forEach((stop) => stop());
  }, [reload]);

  const onChanged = (signedIn?: AccountConfig) => announce('plivet:accounts-changed', signedIn?.id);

  // Adding an account that is there already signs it in again.
  function onAdded(account: AccountConfig) {
    notify(t('accounts.added', { email: account.email }));
    onChanged(account);
  }

  return (
    <Page title={t('accounts.title')} lead={t('accounts.lead')} heading={heading}>
      <ErrorLine error={error} />
      {accounts.map((account) => {
        const Shown = account.unreadable === undefined ? AccountCard : UnreadableAccountCard;
        return <Shown key={account.id} account={account} onChanged={onChanged} />;
      })}
      <AddAccountCard onAdded={onAdded} />
      {/* One whose settings no longer read is repaired by adding it again, which replaces them. */}
      <ImportCard
        present={accounts.filter(({ unreadable }) => unreadable === undefined).map(({ id }) => id)}
        onAdded={onAdded}
      />
      {accounts.length > 0 && <GmailFiltersCard />}
    </Page>
  );
}
