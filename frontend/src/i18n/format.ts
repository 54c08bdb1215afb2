import { daysLaterAt } from '../lib/dates';
import { t, useLanguage } from '.';

const formatters = new Map<string, Intl.DateTimeFormat>();

export function formatDate(date: Date, options: Intl.DateTimeFormatOptions): string {
  if (Number.isNaN(date.getTime())) return '';
  const locale = useLanguage.getState() === 'fr' ? 'fr-FR' : 'en-GB';
  const key = locale + JSON.stringify(options);
  const formatter = formatters.get(key) ?? new Intl.DateTimeFormat(locale, options);
  formatters.set(key, formatter);
  return formatter.format(date);
}

const TIME = { hour: '2-digit', minute: '2-digit' } as const;
const DAY_AND_MONTH = { day: 'numeric', month: 'short' } as const;

export const formatTime = (date: Date) => formatDate(date, TIME);

/** "ven. 6 nov., 17:30" */
export const formatMoment = (date: Date) => formatDate(date, { weekday: 'short', ...DAY_AND_MONTH, ...TIME });

export const formatFullDate = (date: Date) => formatDate(date, { ...DAY_AND_MONTH, year: 'numeric', ...TIME });

/** As short as its age allows: the time for today, the year only for another year. */
export function formatShortDate(date: Date, now = new Date()): string {
  if (date >= daysLaterAt(now, 0, 0) && date < daysLaterAt(now, 1, 0)) return formatTime(date);
  if (date >= daysLaterAt(now, -1, 0) && date < now) return t('common.yesterday');
  const sameYear = date.getFullYear() === now.getFullYear();
  return formatDate(date, sameYear ? DAY_AND_MONTH : { ...DAY_AND_MONTH, year: 'numeric' });
}

const SIZE_UNITS = { fr: ['o', 'Ko', 'Mo'], en: ['B', 'KB', 'MB'] };

/** "81 Ko", "2,4 Mo": whole kibibytes below one mebibyte, then one decimal. */
export function formatSize(bytes: number): string {
  const language = useLanguage.getState();
  const [byte, kilo, mega] = SIZE_UNITS[language];
  if (bytes < 1024) return `${bytes} ${byte}`;
  // Rounded up to 1024, a size reads better as the mebibyte it is.
  const kibibytes = Math.round(bytes / 1024);
  if (kibibytes < 1024) return `${kibibytes} ${kilo}`;
  const megabytes = (bytes / 1024 / 1024).toFixed(1);
  return `${language === 'fr' ? megabytes.replace('.', ',') : megabytes} ${mega}`;
}
