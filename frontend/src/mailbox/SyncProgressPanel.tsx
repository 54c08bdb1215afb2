import { Check } from 'lucide-react';
import { useState } from 'react';
import type { SyncProgress } from '../bridge';
import { t } from '../i18n';
import { ProgressBar, Spinner, useInterval } from '../ui';
import { useMailbox } from './state';

const STEPS = ['connect', 'sent', 'inbox', 'ai', 'folders'] as const;
const SMALLEST_FRACTION = 0.04;

const formatElapsed = (seconds: number) => `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;

export const passStatus = ({ stage, done, total }: SyncProgress) =>
  t(`inbox.status.${stage}`, { n: total || 50, done, total });

export function SyncProgressPanel({ startedAt, progress }: { startedAt: number; progress: SyncProgress }) {
  const [now, setNow] = useState(startedAt);
  useInterval(() => setNow(Date.now()), 1000);
  const { stage, done, total } = progress;
  const account = useMailbox(({ accounts }) =>
    accounts && accounts.length > 1 ? accounts.find(({ id }) => id === progress.account_id) : undefined,
  );

  const reached = stage === 'done' ? STEPS.length : STEPS.findIndex((step) => step === stage);
  const readOnly = stage === 'connect' || stage === 'sent' || stage === 'inbox';
  const status = passStatus(progress);

  return (
    <section className="pv-sync" aria-label={t('inbox.syncing')}>
      <div className="pv-row">
        <strong role="status">{status}</strong>
        <span className="pv-grow pv-hint pv-ellipsis">
          {[account?.label, readOnly && t('inbox.readOnly')].filter(Boolean).join(' · ')}
        </span>
        <span className="pv-hint">{formatElapsed(Math.floor((now - startedAt) / 1000))}</span>
      </div>
      <ProgressBar
        label={status}
        fraction={stage === 'ai' && total > 0 ? Math.max(SMALLEST_FRACTION, done / total) : null}
      />
      <ol>
        {STEPS.map((step, index) => (
          <li key={step} className="pv-row" aria-current={index === reached && 'step'}>
            {index < reached ? (
              <Check size={14} />
            ) : index === reached ? (
              <Spinner />
            ) : (
              <span className="pv-sync-waiting" />
            )}
            {t(`inbox.step.${step}`)}
          </li>
        ))}
      </ol>
    </section>
  );
}
