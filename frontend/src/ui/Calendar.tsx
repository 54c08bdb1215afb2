import { ChevronLeft, ChevronRight } from 'lucide-react';
import { useState } from 'react';
import { t } from '../i18n';
import { formatDate } from '../i18n/format';
import { daysLaterAt } from '../lib/dates';
import { IconButton } from './Button';
import { useToday } from './hooks';

const DAYS_SHOWN = 6 * 7;

const monthOf = (date: Date, monthsLater = 0) => new Date(date.getFullYear(), date.getMonth() + monthsLater);
const sameDay = (a: Date, b: Date) => a.toDateString() === b.toDateString();

/** Whole weeks, from the Monday that starts the month's first week. */
function daysAround(month: Date) {
  const sinceMonday = (month.getDay() + 6) % 7;
  return Array.from({ length: DAYS_SHOWN }, (_, index) => daysLaterAt(month, index - sinceMonday, 0));
}

/** Picks a day from today on. The web view's own date field would follow the system's language instead of ours. */
export function Calendar({ value, onChange }: { value: Date; onChange: (day: Date) => void }) {
  const [month, setMonth] = useState(monthOf(value));
  const today = new Date(useToday());
  const days = daysAround(month);

  return (
    <div className="pv-calendar" role="group" aria-label={t('common.date')}>
      <div className="pv-row">
        <strong className="pv-grow" aria-live="polite">
          {formatDate(month, { month: 'long', year: 'numeric' })}
        </strong>
        <IconButton
          small
          icon={ChevronLeft}
          label={t('common.previousMonth')}
          disabled={month <= today}
          onClick={() => setMonth(monthOf(month, -1))}
        />
        <IconButton
          small
          icon={ChevronRight}
          label={t('common.nextMonth')}
          onClick={() => setMonth(monthOf(month, 1))}
        />
      </div>
      <div className="pv-calendar-days">
        {days.slice(0, 7).map((day) => (
          <span key={day.getDay()} className="pv-hint" aria-hidden>
            {formatDate(day, { weekday: 'short' })}
          </span>
        ))}
        {days.map((day) => (
          <button
            key={day.getTime()}
            type="button"
            aria-label={formatDate(day, { dateStyle: 'full' })}
            aria-pressed={sameDay(day, value)}
            aria-current={sameDay(day, today) && 'date'}
            data-outside={day.getMonth() !== month.getMonth()}
            disabled={day < today}
            onClick={() => onChange(day)}
          >
            {day.getDate()}
          </button>
        ))}
      </div>
    </div>
  );
}
