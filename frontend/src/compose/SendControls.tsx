import { CalendarClock, Send, Undo2 } from 'lucide-react';
import type { KeyboardEvent } from 'react';
import { t, type TextKey } from '../i18n';
import { daysLaterAt, HOUR } from '../lib/dates';
import { Button, futureTimeItems, IconButton, openMenu, type MenuItems } from '../ui';
import type { UndoSend } from './useUndoSend';
import './compose.css';

const LAST_HOUR_FOR_TONIGHT = 16;

function sendLaterMenu(schedule: (sendAt: string) => unknown): MenuItems {
  const now = new Date();
  const times: [TextKey, Date][] = [
    ['sendLater.in1h', new Date(now.getTime() + HOUR)],
    ['sendLater.in2h', new Date(now.getTime() + 2 * HOUR)],
    ['sendLater.tonight', daysLaterAt(now, 0, 18)],
    ['sendLater.tomorrowMorning', daysLaterAt(now, 1, 8, 30)],
    ['sendLater.tomorrowAfternoon', daysLaterAt(now, 1, 14)],
  ];
  const offered = times.filter(([label]) => label !== 'sendLater.tonight' || now.getHours() <= LAST_HOUR_FOR_TONIGHT);
  const prompt = { title: t('sendLater.button'), confirm: t('sendLater.confirm') };
  // As an instant, so that « dans 1 heure » in the hour that the clocks go back is not taken for an hour earlier.
  const instant = (time: Date) => time.toISOString();
  return [{ title: t('sendLater.note') }, ...futureTimeItems(offered, prompt, schedule, instant)];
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
