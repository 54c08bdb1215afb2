import { api, type AccountConfig, type PassReport, type SyncProgress } from '../../bridge';
import { t } from '../../i18n';
import { sum } from '../../lib/collections';
import { readPreference } from '../../lib/preferences';
import { useShell } from '../../shell/state';
import { askConfirm } from '../../ui';
import { failureLog, showError, withdrawReconnection } from '../failures';
import { reloadMail } from '../loading';
import { mailbox, selectedAccounts, useMailbox } from '../state';
import { reloadEverything } from './attempt';

const PASSES = {
  check: (id, provider, limit) => api.fetchAccount(id, provider, limit),
  full: (id, provider, limit) => api.syncAccount(id, provider, limit, false),
  triage: (id, provider, limit) => api.triageAccount(id, provider, limit, false),
  resort: (id, provider, limit) => api.triageAccount(id, provider, limit, true),
} satisfies Record<string, typeof api.fetchAccount>;

const passLimit = () => Math.min(300, Math.max(50, Math.round(Number(readPreference('plivet.inbox.limit'))) || 50));

const addUp = (reports: PassReport[]): PassReport => ({
  fetched: sum(reports, (report) => report.fetched),
  by_rules: sum(reports, (report) => report.by_rules),
  by_ai: sum(reports, (report) => report.by_ai),
  skipped: sum(reports, (report) => report.skipped),
  newly_answered: sum(reports, (report) => report.newly_answered),
  // A provider that refuses one mail usually refuses them all, in the same words.
  errors: [...new Set(reports.flatMap((report) => report.errors))],
  ai_unavailable: reports.find((report) => report.ai_unavailable)?.ai_unavailable ?? null,
});

/** Runs a pass over each account in turn. One pass runs at a time. */
export async function runPass(kind: keyof typeof PASSES, accounts = selectedAccounts()) {
  if (mailbox().pass) return;
  const startedAt = Date.now();
  const failures = failureLog(accounts);
  const reports: PassReport[] = [];
  for (const account of accounts) {
    const progress = { account_id: account.id, stage: 'connect', done: 0, total: 0 } as const;
    useMailbox.setState({ pass: { startedAt, progress }, report: null, error: null });
    failures.asking(account);
    try {
      reports.push(await PASSES[kind](account.id, useShell.getState().providerId, passLimit()));
      withdrawReconnection(account);
    } catch (error) {
      failures.add(account, error);
    }
  }
  const done = reports.length > 0;
  // Sorting what is stored says nothing of what the server holds.
  const read = done && (kind === 'check' || kind === 'full');
  useMailbox.setState({
    pass: null,
    report: done ? addUp(reports) : null,
    inboxRead: read || mailbox().inboxRead,
    passages: withoutKeys(
      mailbox().passages,
      accounts.map(({ id }) => id),
    ),
  });
  failures.show();
  await reloadEverything();
}

export async function resortAll() {
  const question = { title: t('inbox.resortAll'), text: t('inbox.resortConfirm'), confirm: t('inbox.resortAll') };
  if (await askConfirm(question)) await runPass('resort');
}

const withoutKeys = <T>(record: Record<string, T>, keys: string[]) =>
  Object.fromEntries(Object.entries(record).filter(([key]) => !keys.includes(key)));

// Once sorting is done the mail is stored; filing only moves it on. A passage that fails before then
// ends with its pass, or with the inbox update that closes a check.
const isFetching = ({ stage }: SyncProgress) => stage !== 'done' && stage !== 'folders';

export function followProgress(progress: SyncProgress) {
  const { pass, passages } = mailbox();
  const others = withoutKeys(passages, [progress.account_id]);
  useMailbox.setState({ passages: isFetching(progress) ? { ...others, [progress.account_id]: progress } : others });
  // A planned pass may be at work on another account meanwhile.
  if (pass?.progress.account_id === progress.account_id) useMailbox.setState({ pass: { ...pass, progress } });
  // The mail is fetched by now, and can be read while the model sorts it.
  if (progress.stage === 'ai' && progress.done === 0) void reloadMail();
}

/**
 * An inbox update may close a pass started elsewhere, which has then been over every account however each
 * passage ended; it names no account. The page's own pass is still at work on its account and ends its own.
 */
export function endOthersPassages() {
  const { pass, passages } = mailbox();
  const own = pass && passages[pass.progress.account_id];
  useMailbox.setState({ passages: own ? { [own.account_id]: own } : {} });
}

export async function reconnect(account: AccountConfig) {
  try {
    await api.oauthConnect(account.oauth!, account.email);
    withdrawReconnection(account);
    await runPass('check', [account]);
  } catch (error) {
    showError(error);
  }
}
