import type { Schedule, Weekday } from '../bridge';
import { toggled } from '../lib/collections';

export const WEEKDAYS: Weekday[] = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'];
export const MOST_SLOTS = 6;
const NEW_SLOT_HOUR = 20;

/** A slot set to the time of another is the same pass: it merges with it rather than take one of the few places. */
export const withSlots = (schedule: Schedule, slots: string[]): Schedule => ({
  ...schedule,
  slots: [...new Set(slots)].sort(),
});

/** 20:00, or the first whole hour after it that no slot takes, so that the slot added is a new pass. */
export function newSlot(slots: string[]) {
  const hours = Array.from(
    { length: 24 },
    (_, step) => `${String((NEW_SLOT_HOUR + step) % 24).padStart(2, '0')}:00:00`,
  );
  return hours.find((slot) => !slots.includes(slot))!;
}

/** The days the passes run on: a schedule that names none runs every day. */
export const daysOf = ({ days }: Schedule) => (days.length ? days : WEEKDAYS);

export function withDayToggled(schedule: Schedule, day: Weekday): Schedule {
  const days = toggled(daysOf(schedule), day);
  return { ...schedule, days: WEEKDAYS.filter((weekday) => days.includes(weekday)) };
}
