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

export const countUnread = (lines: Line[]) => lines.filter((line) => line.unread > 0).length;

/** What became of each row that was only marked seen or unseen, by its former self; null if anything else changed. */
export function seenMarks(before: MailRow[], after: MailRow[]): Map<MailRow, MailRow> | null {
  if (before.length !== after.length) return null;
  const renewed = new Map<MailRow, MailRow>();
  for (const [i, row] of after.entries()) {
    const old = before[i]!;
    if (row === old) continue;
    const keys = Object.keys(row) as (keyof MailRow)[];
    const onlySeen =
      keys.length === Object.keys(old).length && keys.every((key) => key === 'seen' || row[key] === old[key]);
    if (!onlySeen) return null;
    renewed.set(old, row);
  }
  return renewed;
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

/**
 * The buckets after some rows were only marked seen or unseen, which moves no mail: their lines are made anew,
 * and every other line and bucket stays the same object.
 */
export function withSeenMarks(buckets: BucketLines, renewed: Map<MailRow, MailRow>): BucketLines {
  const patch = (lines: Line[]) => {
    const patched = lines.map((line) => withRenewedRows(line, renewed));
    return patched.some((line, i) => line !== lines[i]) ? patched : lines;
  };
  const patched = {
    answer: patch(buckets.answer),
    check: patch(buckets.check),
    filed: patch(buckets.filed),
    spam: patch(buckets.spam),
  };
  return Object.values(patched).some((lines, i) => lines !== Object.values(buckets)[i]) ? patched : buckets;
}
