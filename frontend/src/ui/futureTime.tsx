import { useState } from 'react';
import { t, type TextKey } from '../i18n';
import { formatMoment, formatTime } from '../i18n/format';
import { daysLaterAt, HOUR, localStamp, parseClock } from '../lib/dates';
import { ask, FormDialog, type Prompt } from './ask';
import { Calendar } from './Calendar';
import type { MenuItems } from './ContextMenu';
import { Field, TextInput } from './fields';

type TimePrompt = Pick<Prompt, 'title' | 'confirm'>;

function TimeDialog({ prompt, answer }: { prompt: TimePrompt; answer: (stamp: string | null) => void }) {
  const [day, setDay] = useState(() => new Date(Date.now() + HOUR));
  const [typedClock, setTypedClock] = useState(formatTime(day));
  const clock = parseClock(typedClock);
  const stamp = clock && localStamp(daysLaterAt(day, 0, clock.hours, clock.minutes));
  const objection = !stamp ? t('common.badTime') : stamp < localStamp(new Date()) ? t('common.pastDate') : null;

  return (
    <FormDialog {...prompt} className="pv-time-dialog" value={objection ? null : stamp} answer={answer}>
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

/** A menu of ready-made times, and of any other that is not past. `choose` gets a local stamp. */
export function futureTimeItems(
  times: [label: TextKey, time: Date][],
  prompt: TimePrompt,
  choose: (stamp: string) => unknown,
): MenuItems {
  const tomorrow = daysLaterAt(new Date(), 1, 0);
  async function pick() {
    const stamp = await ask<string>((answer) => <TimeDialog prompt={prompt} answer={answer} />);
    if (stamp) choose(stamp);
  }
  return [
    ...times.map(([label, time]) => ({
      label: t(label),
      hint: time < tomorrow ? formatTime(time) : formatMoment(time),
      run: () => choose(localStamp(time)),
    })),
    'separator',
    { label: t('common.pickTime'), run: pick },
  ];
}
