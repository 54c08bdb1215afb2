import type { EmailMessage, MailRow } from '../../bridge';
import { memoizeEach } from '../../lib/collections';
import type { Line } from './lines';

const fold = (text: string) => text.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();

const searchText = memoizeEach(({ from, to, subject, body_text }: EmailMessage) =>
  fold([...[from, ...to].flatMap(({ name, email }) => [name, email]), subject, body_text].join(' ')),
);

const ROWS_PER_SLICE = 100;

/** Folds the rows' texts a slice at a time, so that the first key typed does not wait for all of them. */
export function prepareSearch(rows: MailRow[], from = 0) {
  for (const { email } of rows.slice(from, from + ROWS_PER_SLICE)) searchText(email);
  if (from + ROWS_PER_SLICE < rows.length) setTimeout(() => prepareSearch(rows, from + ROWS_PER_SLICE));
}

/** For each list, the last search in it. */
const lastSearches = new WeakMap<Line[], { folded: string; found: Line[] }>();

/** The lines with a mail that holds every word of the query, whatever its accents and case. */
export function filterLines(lines: Line[], query: string): Line[] {
  const folded = fold(query);
  const words = folded.split(/\s+/).filter(Boolean);
  if (words.length === 0) return lines;

  // Typing on can only narrow what was found.
  const last = lastSearches.get(lines);
  const candidates = last && folded.startsWith(last.folded) ? last.found : lines;
  const found = candidates.filter(({ messages }) =>
    messages.some(({ row }) => words.every((word) => searchText(row.email).includes(word))),
  );
  lastSearches.set(lines, { folded, found });
  return found;
}
