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
