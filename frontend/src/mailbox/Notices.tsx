import type { AccountConfig, PassReport } from '../bridge';
import { t, tCount } from '../i18n';
import { showView } from '../shell/state';
import { Banner, Button, useDebounced, useTask } from '../ui';
import { reconnect } from './actions/passes';
import { useMailbox } from './state';
import { SyncProgressPanel } from './SyncProgressPanel';

const CLEAN_REPORT_MS = 8000;

const dismissReport = () => useMailbox.setState({ report: null });

function Report({ report }: { report: PassReport }) {
  const { fetched, by_rules, by_ai, skipped, errors, ai_unavailable } = report;
  const clean = errors.length === 0 && !ai_unavailable;
  useDebounced(() => clean && dismissReport(), CLEAN_REPORT_MS, [report]);

  const counts = [
    fetched > 0 && tCount('report.fetched', fetched),
    by_rules > 0 && tCount('report.byRules', by_rules),
    by_ai > 0 && tCount('report.byAi', by_ai),
    skipped > 0 && tCount('report.skipped', skipped),
  ].filter(Boolean);
  return (
    <Banner
      tone={clean ? 'success' : 'warning'}
      onDismiss={dismissReport}
      actions={
        ai_unavailable && (
          <Button small onClick={() => showView('settings')}>
            {t('inbox.fixAi')}
          </Button>
        )
      }
    >
      {(clean || counts.length > 0) && <p>{counts.join(' · ') || t('report.nothing')}</p>}
      {ai_unavailable && <p>{t('inbox.aiMissing', { e: ai_unavailable })}</p>}
      {errors.length > 0 && <p>{errors.join(' · ')}</p>}
    </Banner>
  );
}

function Expired({ account }: { account: AccountConfig }) {
  const { busy, run } = useTask();
  return (
    <Banner
      tone="warning"
      actions={
        <Button small busy={busy} onClick={() => run(() => reconnect(account))}>
          {t(busy ? 'accounts.oauthWaiting' : 'inbox.reconnect')}
        </Button>
      }
    >
      {t('inbox.expired', { email: account.email })}
    </Banner>
  );
}

/** What stands between the tiles and the list: the running pass, its report, and what went wrong. */
export function Notices() {
  const { pass, report, error, accounts, expiredIds } = useMailbox();
  return (
    <div className="mailbox-notices">
      {pass && <SyncProgressPanel {...pass} />}
      {report && <Report report={report} />}
      {accounts
        ?.filter(({ id }) => expiredIds.includes(id))
        .map((account) => (
          <Expired key={account.id} account={account} />
        ))}
      {error && (
        <Banner tone="error" onDismiss={() => useMailbox.setState({ error: null })}>
          {error}
        </Banner>
      )}
    </div>
  );
}
