import { useReducer, useState } from 'react';
import { t, type TextKey } from '../i18n';
import { formatMoment, formatTime } from '../i18n/format';
import { daysLaterAt, HOUR, localStamp, parseClock, startOfMinute, stillToCome } from '../lib/dates';
import { ask, FormDialog, type Prompt } from './ask';
import { Calendar } from './Calendar';
import type { MenuItems } from './ContextMenu';
import { Field, TextInput } from './fields';

type TimePrompt = Pick<Prompt, 'title' | 'confirm'>;

type Stamp = (time: Date) => string;

interface DialogProps {
  prompt: TimePrompt;
  stamp: Stamp;
  answer: (stamp: string | null) => void;
}

function TimeDialog({ prompt, stamp: write, answer }: DialogProps) {
  const [day, setDay] = useState(() => new Date(Date.now() + HOUR));
  const [typedClock, setTypedClock] = useState(formatTime(day));
  const clock = parseClock(typedClock);
  const time = clock && stillToCome(daysLaterAt(day, 0, clock.hours, clock.minutes));
  const stamp = time && write(time);
  // Past as the stamp is read: a local stamp by its wall time, an instant as such.
  const isPast = () => !!time && write(time) < write(startOfMinute(new Date()));
  const objection = !time ? t('common.badTime') : isPast() ? t('common.pastDate') : null;
  // The time may go by while the dialog stays open: it is looked at again as it is confirmed.
  const [, lookAgain] = useReducer((count: number) => count + 1, 0);
  const confirm = (chosen: string | null) => (chosen !== null && isPast() ? lookAgain() : answer(chosen));

  return (
    <FormDialog {...prompt} className="pv-time-dialog" value={objection ? null : stamp} answer={confirm}>
      <Calendar value={day} onChange={setDay} />
      <Field
        label={t('common.time')}
        action={
          <span className="pv-grow pv-hint" role="status">
            {objection}
          </span>
        }
      >
        <TextInput
          data-autofocus
          value={typedClock}
          onChange={setTypedClock}
          onFocus={(event) => event.target.select()}
        />
      </Field>
    </FormDialog>
  );
}

/**
 * A menu of ready-made times, and of any other that is not past. `choose` gets the time written by `stamp`: a
 * local stamp unless told otherwise, which names the same wall time twice in the hour that the clocks go back.
 */
export function futureTimeItems(
  times: [label: TextKey, time: Date][],
  prompt: TimePrompt,
  choose: (stamp: string) => unknown,
  stamp: Stamp = localStamp,
): MenuItems {
  const tomorrow = daysLaterAt(new Date(), 1, 0);
  async function pick() {
    const chosen = await ask<string>((answer) => <TimeDialog prompt={prompt} stamp={stamp} answer={answer} />);
    if (chosen) choose(chosen);
  }
  return [
    ...times.map(([label, time]) => ({
      label: t(label),
      hint: time < tomorrow ? formatTime(time) : formatMoment(time),
      run: () => choose(stamp(time)),
    })),
    'separator',
    { label: t('common.pickTime'), run: pick },
  ];
}
