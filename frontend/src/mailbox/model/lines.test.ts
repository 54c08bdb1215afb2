import { expect, test } from 'vitest';
import type { MailRow } from '../../bridge';
import { makeRow, sortedAs } from '../../bridge/demo/rows';
import { changing } from '../edits';
import { countUnread, seenMarks, sortIntoBuckets, withSeenMarks } from './lines';

const anna = { name: null, email: 'anna@example.org' };

/** A conversation of two mails waiting for an answer, a newsletter, and a mail of my own in the conversation. */
function mailbox() {
  const received = [
    makeRow(
      { subject: 'Devis', from: anna, date: '2026-03-01T09:00:00Z' },
      { ...sortedAs('quote_request'), seen: false },
    ),
    makeRow({ subject: 'Re: Devis', from: anna, date: '2026-03-03T09:00:00Z' }, sortedAs('quote_request')),
    makeRow({ subject: 'Nouveautés', date: '2026-03-02T09:00:00Z' }, { ...sortedAs('newsletter'), seen: false }),
  ];
  const sent = [makeRow({ subject: 'Re: Devis', to: [anna], date: '2026-03-02T10:00:00Z' }, { from_me: true })];
  return { received, sent };
}

const marked = (rows: MailRow[], index: number, seen: boolean) =>
  rows.map((row, i) => (i === index ? { ...row, seen } : row));

test.each([true, false])('marking a mail unread, threaded %s, gives the lines that sorting anew gives', (threaded) => {
  const { received, sent } = mailbox();
  const before = sortIntoBuckets(received, sent, threaded);
  const after = marked(received, 1, false);

  const patched = withSeenMarks(before, seenMarks(received, after)!);

  expect(patched).toEqual(sortIntoBuckets(after, sent, threaded));
  expect(patched.filed).toBe(before.filed);
  expect(patched.answer.flatMap(({ messages }) => messages.map(({ row }) => row))).toContain(after[1]);
});

test('only a change of the seen mark alone is patched', () => {
  const { received } = mailbox();
  expect(seenMarks(received, received.slice(1))).toBeNull();
  expect(seenMarks(received, [{ ...received[0]!, starred: true }, ...received.slice(1)])).toBeNull();
  expect(seenMarks(received, [{ ...received[0]!, seen: true, starred: true }, ...received.slice(1)])).toBeNull();
  expect(seenMarks(received, marked(received, 2, true))?.get(received[2]!)?.seen).toBe(true);
});

test.each([true, false])('marks patched one after another, threaded %s, keep lines and counts right', (threaded) => {
  const { received, sent } = mailbox();
  const before = sortIntoBuckets(received, sent, threaded);
  countUnread(before.answer); // so that the patched count is carried over, not counted again
  const first = changing([received[1]!], (row) => ({ ...row, seen: false }))(received);
  const second = changing([received[0]!], (row) => ({ ...row, seen: true }))(first);

  const patched = withSeenMarks(withSeenMarks(before, seenMarks(received, first)!), seenMarks(first, second)!);

  const sorted = sortIntoBuckets(second, sent, threaded);
  expect(patched).toEqual(sorted);
  expect(countUnread(patched.answer)).toBe(sorted.answer.filter(({ unread }) => unread > 0).length);
});
