export const MINUTE = 60_000;
export const HOUR = 60 * MINUTE;
export const DAY = 24 * HOUR;

/** Local time as the native side reads it: 2026-11-06T17:30. */
export function localStamp(date: Date): string {
  return new Date(date.getTime() - date.getTimezoneOffset() * MINUTE).toISOString().slice(0, 16);
}

/** Reads RFC 3339, a local stamp, or the database's "2026-11-06 17:30:00", which is in UTC. */
export function parseDate(text: string): Date {
  return new Date(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/.test(text) ? `${text.replace(' ', 'T')}Z` : text);
}

/** The given time of day, some calendar days after `from`. */
export function daysLaterAt(from: Date, days: number, hours: number, minutes = 0): Date {
  return new Date(from.getFullYear(), from.getMonth(), from.getDate() + days, hours, minutes);
}

export const startOfMinute = (date: Date) => new Date(Math.floor(date.getTime() / MINUTE) * MINUTE);

/**
 * A wall time as the user means it. In the hour that the clocks go back, it shows twice: the first pass while it
 * is still to come, else the second.
 */
export function stillToCome(time: Date, now = new Date()): Date {
  const shift = new Date(time.getTime() + DAY).getTimezoneOffset() - time.getTimezoneOffset();
  const later = new Date(time.getTime() + shift * MINUTE);
  const twice = shift > 0 && localStamp(later) === localStamp(time);
  return twice && time < startOfMinute(now) ? later : time;
}

/** Reads a time of day as people type it: "8:30", "08h30", "0830" or "8". */
export function parseClock(text: string) {
  const [, hours, minutes = 0] = /^([01]?\d|2[0-3])[:h.]?([0-5]\d)?$/i.exec(text.replace(/\s/g, '')) ?? [];
  return hours ? { hours: Number(hours), minutes: Number(minutes) } : null;
}
