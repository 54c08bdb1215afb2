import type { Schedule, Weekday } from '../bridge';
import { toggled } from '../lib/collections';

export const WEEKDAYS: Weekday[] = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'];
export const MOST_SLOTS = 6;
export const NEW_SLOT = '20:00:00';

export const withSlots = (schedule: Schedule, slots: string[]): Schedule => ({ ...schedule, slots: [...slots].sort() });

/** The days the passes run on: a schedule that names none runs every day. */
export const daysOf = ({ days }: Schedule) => (days.length ? days : WEEKDAYS);

export function withDayToggled(schedule: Schedule, day: Weekday): Schedule {
  const days = toggled(daysOf(schedule), day);
  return { ...schedule, days: WEEKDAYS.filter((weekday) => days.includes(weekday)) };
}
