import type { Bucket, Category, MailRow } from '../../bridge';

const REPLY_CATEGORIES = new Set<Category>([
  'expected_reply',
  'quote_request',
  'follow_up_reminder',
  'customer_support',
  'collaboration',
  'meeting',
  'press',
]);

export const isAnswered = (row: MailRow) => row.replied || row.signals.includes('already_answered');

export const isUnsorted = (row: MailRow) => !row.classification && !row.forced_bucket;

function baseBucket(row: MailRow): Bucket {
  if (!row.classification) return 'check';
  const { category, importance } = row.classification;
  if (category === 'spam') return 'spam';
  if (isAnswered(row) || row.from_me) return 'filed';
  const awaitsReply = row.needs_reply || REPLY_CATEGORIES.has(category);
  const bulk = category === 'newsletter' || category === 'cold_outreach';
  if (awaitsReply && importance !== 'low' && !bulk) return 'answer';
  return importance === 'high' || importance === 'critical' ? 'check' : 'filed';
}

/** The sorting engine's rule, repeated here so that a choice moves its mail at once. Both read the same test cases. */
export function bucketOf(row: MailRow): Bucket {
  if (row.forced_bucket) return row.forced_bucket;
  const bucket = baseBucket(row);
  const category = row.classification?.category;
  const fromStranger =
    row.signals.includes('first_contact') &&
    !isAnswered(row) &&
    category !== 'notification' &&
    category !== 'newsletter';
  return fromStranger && bucket !== 'answer' ? 'check' : bucket;
}

export function displayCategory(row: MailRow): Category | null {
  const category = row.classification?.category ?? row.choice.category ?? row.sender_category ?? null;
  const wasWaiting = category === 'expected_reply' || category === 'follow_up_reminder';
  return wasWaiting && isAnswered(row) ? 'conversation_follow_up' : category;
}

const IMPORTANCE_ORDER = { low: 0, normal: 1, high: 2, critical: 3 };
export const importanceOrder = (row: MailRow) => IMPORTANCE_ORDER[row.classification?.importance ?? 'low'];

/** How soon the mail wants attention; null for mail that wants none. */
export function urgencyOf(row: MailRow) {
  const bucket = bucketOf(row);
  return bucket === 'answer' || bucket === 'check' ? (row.classification?.importance ?? null) : null;
}
