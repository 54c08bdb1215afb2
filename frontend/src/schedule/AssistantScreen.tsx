import { CalendarClock, Play, RefreshCw } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { api, type AssistantSettings } from '../bridge';
import { t } from '../i18n';
import { coalesced } from '../lib/coalesced';
import { errorText } from '../lib/errors';
import { announce, onPageEvent } from '../lib/pageEvents';
import {
  askDestructive,
  Banner,
  Button,
  Card,
  ErrorLine,
  Page,
  Select,
  Switch,
  SwitchCard,
  useLoad,
  useTask,
} from '../ui';
import { ScheduleEditor } from './ScheduleEditor';
import './schedule.css';

const CHECK_MINUTES = [0, 5, 10, 15, 30, 60];

interface CardProps {
  settings: AssistantSettings;
  save: (change: Partial<AssistantSettings>) => void;
}

function AutoCheckCard({ settings: { auto_check_minutes: minutes, notify_important }, save }: CardProps) {
  // The assistant can set an interval that is not one of the usual ones.
  const choices = [...new Set([...CHECK_MINUTES, minutes])].sort((a, b) => a - b);
  return (
    <Card
      icon={RefreshCw}
      className="schedule-check"
      title={t('autoCheck.title')}
      lead={t('autoCheck.lead')}
      action={
        <Select
          aria-label={t('autoCheck.title')}
          value={minutes}
          options={choices.map((n) => ({ value: String(n), label: t(n ? 'autoCheck.every' : 'autoCheck.off', { n }) }))}
          onChange={(chosen) => save({ auto_check_minutes: Number(chosen) })}
        />
      }
    >
      <Switch
        label={t('autoCheck.notify')}
        checked={notify_important}
        disabled={minutes === 0}
        onChange={(wanted) => save({ notify_important: wanted })}
      />
    </Card>
  );
}

function PlannedPassesCard({ settings, save }: CardProps) {
  const [digest, setDigest] = useState<string | null>(null);
  const { busy, error, run } = useTask();

  async function passNow() {
    setDigest(null);
    setDigest((await api.runPassNow()) ?? t('schedule.nothingNew'));
    announce('plivet:mailbox-changed');
  }

  return (
    <SwitchCard
      icon={CalendarClock}
      title={t('schedule.passes')}
      lead={t(settings.schedule_enabled ? 'schedule.on' : 'schedule.off')}
      checked={settings.schedule_enabled}
      onChange={(wanted) => save({ schedule_enabled: wanted })}
    >
      <ScheduleEditor schedule={settings.schedule} onChange={(schedule) => save({ schedule })} />
      <div className="schedule-now pv-row">
        <p className="pv-grow pv-hint">{t(settings.telegram_chat ? 'schedule.sentTo' : 'schedule.noMessaging')}</p>
        <Button icon={Play} busy={busy} onClick={() => run(passNow)}>
          {t('schedule.runNow')}
        </Button>
      </div>
      <ErrorLine error={error} />
      {digest && (
        <p className="schedule-digest pv-panel" role="status">
          {digest}
        </p>
      )}
    </SwitchCard>
  );
}

/** The stored settings no longer read: nothing can be saved over them until the user starts again. */
function UnreadableSettings({
  why,
  defaults,
  onReplaced,
}: {
  why: string;
  defaults: AssistantSettings;
  onReplaced: () => void;
}) {
  const { busy, error, run } = useTask();

  async function startOver() {
    const confirmed = await askDestructive(t('schedule.startOver'), t('schedule.startOverConfirm'));
    if (confirmed && (await run(() => api.saveAssistantSettings(defaults, true)))) onReplaced();
  }

  return (
    <>
      <Banner
        tone="error"
        actions={
          <Button small variant="danger" busy={busy} onClick={startOver}>
            {t('schedule.startOver')}
          </Button>
        }
      >
        {t('schedule.unreadable')}
        <p className="pv-hint">{why}</p>
      </Banner>
      <ErrorLine error={error} />
    </>
  );
}

/** When the assistant works by itself. */
export function AssistantScreen() {
  const { data: status, error, reload, setData } = useLoad(() => api.assistantStatus(), []);
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => onPageEvent('plivet:mailbox-changed', reload), [reload]);
  const settings = status?.settings;

  // The settings are saved whole, so only what the user changed is laid over them as they are stored by then:
  // an agent may have changed the others since the screen read them.
  const unsaved = useRef<Partial<AssistantSettings>>({});
  const [saveUnsaved] = useState(() =>
    coalesced(async () => {
      const change = unsaved.current;
      unsaved.current = {};
      const stored = await api.assistantStatus();
      const changed = { ...stored.settings, ...change };
      await api.saveAssistantSettings(changed, false);
      setData({ ...stored, settings: { ...changed, ...unsaved.current } });
    }),
  );

  function save(change: Partial<AssistantSettings>) {
    unsaved.current = { ...unsaved.current, ...change };
    setData({ ...status!, settings: { ...settings!, ...change } });
    setFailure(null);
    saveUnsaved().catch((refusal) => {
      setFailure(errorText(refusal));
      void reload();
    });
  }

  return (
    <Page title={t('schedule.title')} lead={t('schedule.lead')}>
      <ErrorLine error={failure ?? error} />
      {status?.unreadable && (
        <UnreadableSettings why={status.unreadable} defaults={status.settings} onReplaced={() => void reload()} />
      )}
      {settings && !status.unreadable && (
        <>
          <PlannedPassesCard settings={settings} save={save} />
          <AutoCheckCard settings={settings} save={save} />
        </>
      )}
    </Page>
  );
}
