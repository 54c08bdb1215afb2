import type { Bucket, MailRow } from '../../bridge';
import { groupBy } from '../../lib/collections';
import { bucketOf, importanceOrder } from './buckets';
import { groupThreads, receivedRows, soloConversation, type Conversation } from './threads';

/** One line of the list: a conversation, or a single mail when conversations are off. */
export type Line = Conversation;
export type BucketLines = Record<Bucket, Line[]>;

/** The buckets whose unseen mail counts as unread. */
export const UNREAD_BUCKETS = ['answer', 'check', 'filed'] as const;

// Only the newest mail of a conversation is ever to be answered, even when each is listed by itself.
const singleLines = (conversation: Conversation) =>
  receivedRows(conversation)
    .filter((row) => row === conversation.lead || bucketOf(row) !== 'answer')
    .map(soloConversation);

/** Each bucket's lines, the most important first, then the newest. */
export function sortIntoBuckets(received: MailRow[], sent: MailRow[], threaded: boolean): BucketLines {
  const conversations = groupThreads(received, sent);
  const newestFirst = threaded ? conversations : conversations.flatMap(singleLines).sort((a, b) => b.time - a.time);
  const buckets: BucketLines = { answer: [], check: [], filed: [], spam: [] };
  const byImportance = [...groupBy(newestFirst, ({ lead }) => importanceOrder(lead))].sort(([a], [b]) => b - a);
  for (const [, lines] of byImportance) for (const line of lines) buckets[bucketOf(line.lead)].push(line);
  return buckets;
}

// By list: a list patched for a mail marked seen takes its count from the list before.
const unreadCounts = new WeakMap<Line[], number>();

export function countUnread(lines: Line[]) {
  if (!unreadCounts.has(lines)) unreadCounts.set(lines, lines.filter((line) => line.unread > 0).length);
  return unreadCounts.get(lines)!;
}

const renewals = new WeakMap<MailRow[], { before: MailRow[]; renewed: Map<MailRow, MailRow> }>();

/** Tells `seenMarks` which rows an edit renewed, so that it need not compare all the others. */
export function noteRenewed(before: MailRow[], after: MailRow[], renewed: Map<MailRow, MailRow>) {
  renewals.set(after, { before, renewed });
}

function onlySeenChanged(old: MailRow, row: MailRow) {
  const keys = Object.keys(row) as (keyof MailRow)[];
  return keys.length === Object.keys(old).length && keys.every((key) => key === 'seen' || row[key] === old[key]);
}

/** What became of each row that was only marked seen or unseen, by its former self; null if anything else changed. */
export function seenMarks(before: MailRow[], after: MailRow[]): Map<MailRow, MailRow> | null {
  const noted = renewals.get(after);
  if (noted?.before === before) {
    return [...noted.renewed].every(([old, row]) => onlySeenChanged(old, row)) ? noted.renewed : null;
  }
  if (before.length !== after.length) return null;
  const renewed = new Map<MailRow, MailRow>();
  for (const [i, row] of after.entries()) {
    const old = before[i]!;
    if (row === old) continue;
    if (!onlySeenChanged(old, row)) return null;
    renewed.set(old, row);
  }
  return renewed;
}

/**
 * Derives from the rows and the other arguments, but when only marks of seen changed the rows, corrects the last
 * result by the renewed rows instead.
 */
export function followingSeenMarks<T, Rest extends unknown[]>(
  derive: (rows: MailRow[], ...rest: Rest) => T,
  correct: (last: T, marks: Map<MailRow, MailRow>) => T,
) {
  let last: { rows: MailRow[]; rest: Rest; result: T } | undefined;
  return (rows: MailRow[], ...rest: Rest): T => {
    const sameRest = last !== undefined && rest.every((value, i) => value === last!.rest[i]);
    if (sameRest && last!.rows === rows) return last!.result;
    const marks = sameRest && seenMarks(last!.rows, rows);
    last = { rows, rest, result: marks ? correct(last!.result, marks) : derive(rows, ...rest) };
    return last.result;
  };
}

function withRenewedRows(line: Line, renewed: Map<MailRow, MailRow>): Line {
  if (!line.messages.some(({ row }) => renewed.has(row))) return line;
  const messages = line.messages.map((message) => {
    const row = renewed.get(message.row);
    return row ? { ...message, row } : message;
  });
  const unread = receivedRows({ messages }).filter((row) => !row.seen).length;
  return { ...line, lead: renewed.get(line.lead) ?? line.lead, messages, unread };
}

interface Place {
  bucket: Bucket;
  index: number;
}

// Shared by buckets patched from one another, since marking mail seen moves no line.
const rowPlaces = new WeakMap<BucketLines, Map<MailRow, Place>>();

function placesOfRows(buckets: BucketLines) {
  if (!rowPlaces.has(buckets)) {
    const places = new Map<MailRow, Place>();
    for (const bucket of Object.keys(buckets) as Bucket[])
      buckets[bucket].forEach(({ messages }, index) => {
        for (const { row } of messages) places.set(row, { bucket, index });
      });
    rowPlaces.set(buckets, places);
  }
  return rowPlaces.get(buckets)!;
}

const hasUnread = (line: Line) => (line.unread > 0 ? 1 : 0);

/**
 * The buckets after some rows were only marked seen or unseen, which moves no mail: their lines are made anew,
 * and every other line and bucket stays the same object.
 */
export function withSeenMarks(buckets: BucketLines, renewed: Map<MailRow, MailRow>): BucketLines {
  const places = placesOfRows(buckets);
  const patched = { ...buckets };
  const unreadChange = new Map<Bucket, number>();
  for (const [old, row] of renewed) {
    const place = places.get(old);
    if (!place) continue;
    const { bucket, index } = place;
    if (!unreadChange.has(bucket)) patched[bucket] = buckets[bucket].slice();
    const line = patched[bucket][index]!;
    patched[bucket][index] = withRenewedRows(line, renewed);
    unreadChange.set(bucket, (unreadChange.get(bucket) ?? 0) + hasUnread(patched[bucket][index]!) - hasUnread(line));
    places.set(row, place);
  }
  if (unreadChange.size === 0) return buckets;
  rowPlaces.set(patched, places);
  for (const [bucket, change] of unreadChange)
    if (unreadCounts.has(buckets[bucket]))
      unreadCounts.set(patched[bucket], unreadCounts.get(buckets[bucket])! + change);
  return patched;
}
