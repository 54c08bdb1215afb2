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

export function withSenderRule(row: MailRow, bucket: Bucket | null): MailRow {
  if (row.forced_by === 'mail' || row.forced_by === 'folder') return row;
  if (!bucket && row.forced_by !== 'sender') return row;
  return { ...row, forced_bucket: bucket, forced_by: bucket && 'sender' };
}
