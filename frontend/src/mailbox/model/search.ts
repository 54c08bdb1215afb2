import type { EmailMessage } from '../../bridge';
import { memoizeEach } from '../../lib/collections';
import type { Line } from './lines';

const fold = (text: string) => text.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();

const searchText = memoizeEach(({ from, to, subject, body_text }: EmailMessage) =>
  fold([...[from, ...to].flatMap(({ name, email }) => [name, email]), subject, body_text].join(' ')),
);

/** The lines with a mail that holds every word of the query, whatever its accents and case. */
export function filterLines(lines: Line[], query: string): Line[] {
  const words = fold(query).split(/\s+/).filter(Boolean);
  if (words.length === 0) return lines;
  return lines.filter(({ messages }) =>
    messages.some(({ row }) => words.every((word) => searchText(row.email).includes(word))),
  );
}
