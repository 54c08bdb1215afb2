import { CalendarClock, Send } from 'lucide-react';
import { api, type ScheduledItem } from '../bridge';
import { t } from '../i18n';
import { formatMoment } from '../i18n/format';
import { parseDate } from '../lib/dates';
import { Banner, Button, Chip, EmptyState, ErrorLine, HUES, notify, useFocusKeeper, useTask } from '../ui';
import { reloadScheduled } from './loading';
import { useMailbox } from './state';

function ScheduledSend({ item, onActed }: { item: ScheduledItem; onActed: () => void }) {
  const { busy, error, run } = useTask();
  const act = (command: (id: number) => Promise<null>, notice: string) => async () => {
    if (await run(() => command(item.id))) notify(notice);
    await reloadScheduled();
    onActed();
  };
  return (
    <li className="pv-stack">
      <div className="pv-row">
        <Chip icon={CalendarClock} color={HUES.indigo}>
          {formatMoment(parseDate(item.send_at))}
        </Chip>
        <span className="pv-grow pv-hint pv-ellipsis">{item.account_id}</span>
        <Button small icon={Send} disabled={busy} onClick={act(api.sendScheduledNow, t('scheduled.sentNow'))}>
          {t('scheduled.sendNow')}
        </Button>
        <Button small variant="quiet" disabled={busy} onClick={act(api.cancelScheduled, t('scheduled.cancelled'))}>
          {t('scheduled.cancel')}
        </Button>
      </div>
      <div>
        <h3 className="pv-ellipsis">{item.subject || t('reader.noSubject')}</h3>
        <p className="pv-muted pv-ellipsis">
          {t(item.kind === 'reply' ? 'scheduled.replyTo' : 'scheduled.to', { to: item.recipients })}
        </p>
        <p className="pv-hint pv-ellipsis">{item.preview}</p>
      </div>
      {item.error && !error && (
        <Banner tone="warning">
          {/* The text puts its own full stop after the failure, which may end with one already. */}
          {t(item.given_up ? 'scheduled.givenUp' : 'scheduled.failed', { e: item.error.trimEnd().replace(/\.$/, '') })}
        </Banner>
      )}
      <ErrorLine error={error} />
    </li>
  );
}

export function ScheduledPanel() {
  const items = useMailbox(({ scheduled }) => scheduled);
  // A send that leaves, or is cancelled, goes with the buttons that had the focus: the panel keeps it.
  const { element: panel, keepFocus } = useFocusKeeper<HTMLElement>();
  return (
    <section ref={panel} className="scheduled" aria-label={t('scheduled.title')} tabIndex={-1}>
      <header className="list-header">
        <h2>{t('scheduled.title')}</h2>
        <span className="pv-hint pv-ellipsis">{t('scheduled.lead')}</span>
      </header>
      {items.length === 0 ? (
        <EmptyState icon={CalendarClock} title={t('scheduled.none')} text={t('scheduled.hint')} />
      ) : (
        <ul>
          {items.map((item) => (
            <ScheduledSend key={item.id} item={item} onActed={keepFocus} />
          ))}
        </ul>
      )}
    </section>
  );
}
