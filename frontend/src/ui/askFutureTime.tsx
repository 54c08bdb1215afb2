import { useState } from 'react';
import { t } from '../i18n';
import { formatTime } from '../i18n/format';
import { daysLaterAt, HOUR, localStamp, parseClock } from '../lib/dates';
import { ask, FormDialog, type Prompt } from './ask';
import { Calendar } from './Calendar';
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

/** A local date and time that is not past, starting from one hour ahead. */
export const askFutureTime = (prompt: TimePrompt) =>
  ask<string>((answer) => <TimeDialog prompt={prompt} answer={answer} />);
