import { CalendarClock, Send, Undo2 } from 'lucide-react';
import type { KeyboardEvent } from 'react';
import { t } from '../i18n';
import { formatMoment, formatTime } from '../i18n/format';
import { daysLaterAt, HOUR, localStamp } from '../lib/dates';
import { askFutureTime, Button, IconButton, openMenu, type MenuItems } from '../ui';
import type { UndoSend } from './useUndoSend';
import './compose.css';

export function sendLaterTimes(now: Date) {
  const times = [
    ['in1h', new Date(now.getTime() + HOUR)],
    ['in2h', new Date(now.getTime() + 2 * HOUR)],
    ['tonight', daysLaterAt(now, 0, 18)],
    ['tomorrowMorning', daysLaterAt(now, 1, 8, 30)],
    ['tomorrowAfternoon', daysLaterAt(now, 1, 14)],
  ] as const;
  return times.filter(([name]) => name !== 'tonight' || now.getHours() < 17);
}

function sendLaterMenu(schedule: (sendAt: string) => unknown): MenuItems {
  const now = new Date();
  async function pick() {
    const sendAt = await askFutureTime({ title: t('sendLater.button'), confirm: t('sendLater.confirm') });
    if (sendAt) schedule(sendAt);
  }
  return [
    { title: t('sendLater.note') },
    ...sendLaterTimes(now).map(([name, time]) => ({
      label: t(`sendLater.${name}`),
      hint: time.getDate() === now.getDate() ? formatTime(time) : formatMoment(time),
      run: () => schedule(localStamp(time)),
    })),
    'separator',
    { label: t('common.pickTime'), run: pick },
  ];
}

interface Props {
  undo: UndoSend;
  sending: boolean;
  disabled: boolean;
  onSend: () => void;
  onSchedule: (sendAt: string) => unknown;
}

/** Send and send later; during the countdown, the way to take the send back. */
export function SendControls({ undo, sending, disabled, onSend, onSchedule }: Props) {
  if (undo.counting) {
    return (
      <>
        <strong className="send-countdown" role="status">
          {t('compose.countdown', { n: undo.secondsLeft! })}
        </strong>
        <Button autoFocus icon={Undo2} onClick={undo.cancel}>
          {t('compose.undo')}
        </Button>
      </>
    );
  }
  return (
    <>
      <Button
        variant="primary"
        icon={Send}
        busy={sending}
        disabled={disabled}
        title={t('compose.sendHint')}
        onClick={onSend}
      >
        {t(sending ? 'reply.sending' : 'reply.send')}
      </Button>
      <IconButton
        icon={CalendarClock}
        label={t('sendLater.button')}
        aria-haspopup="menu"
        disabled={disabled}
        onClick={(event) => openMenu(event, sendLaterMenu(onSchedule))}
      />
    </>
  );
}

export const isSendShortcut = (event: KeyboardEvent) => event.key === 'Enter' && (event.ctrlKey || event.metaKey);
