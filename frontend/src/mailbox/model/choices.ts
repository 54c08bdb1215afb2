// What a listing will say once a choice or a sender rule is stored, worked out ahead of it.

import type { Bucket, Choice, MailRow } from '../../bridge';

export const NO_CHOICE: Choice = { bucket: null, category: null, folder_id: null };

export const hasChoice = ({ choice }: { choice: Choice }) => !!(choice.bucket || choice.category || choice.folder_id);

export function withChoice(row: MailRow, choice: Choice): MailRow {
  const next = { ...row, choice };
  if (choice.bucket || row.forced_by === 'mail') {
    next.forced_bucket = choice.bucket;
    next.forced_by = choice.bucket && 'mail';
  }
  if (choice.folder_id || row.folder_by === 'mail' || (choice.category && row.folder_by === 'ai')) {
    next.folder_id = choice.folder_id;
    next.folder_by = choice.folder_id ? 'mail' : null;
  }
  if (choice.category && row.classification) next.classification = { ...row.classification, category: choice.category };
  return next;
}

/**
 * What `withChoice` decided of `version`, put on the row as it is now: its marks may have changed since `version`
 * was read.
 */
export function chosenPart(version: MailRow, row: MailRow): MailRow {
  const { choice, forced_bucket, forced_by, folder_id, folder_by } = version;
  const category = version.classification?.category;
  const classification = row.classification && category ? { ...row.classification, category } : row.classification;
  return { ...row, choice, forced_bucket, forced_by, folder_id, folder_by, classification };
}

export function withSenderRule(row: MailRow, bucket: Bucket | null): MailRow {
  if (row.forced_by === 'mail' || row.forced_by === 'folder') return row;
  if (!bucket && row.forced_by !== 'sender') return row;
  return { ...row, forced_bucket: bucket, forced_by: bucket && 'sender' };
}
