import { expect, test } from 'vitest';
import cases from '../../../../tests/data/bucket_cases.json';
import type { Category, Importance, MailRow } from '../../bridge';
import { makeRow, sortedAs } from '../../bridge/demo/rows';
import { bucketOf, displayCategory } from './buckets';

test.each(cases)('as in the sorting engine: $name', ({ name: _name, category, importance, bucket, ...marks }) => {
  const verdict = category && importance ? sortedAs(category as Category, importance as Importance) : {};
  expect(bucketOf(makeRow({}, { ...verdict, ...(marks as Partial<MailRow>) }))).toBe(bucket);
});

test('an awaited reply that was answered is shown as a conversation', () => {
  expect(displayCategory(makeRow({}, { ...sortedAs('expected_reply'), replied: true }))).toBe('conversation_follow_up');
});

test('before the model has sorted a mail, its category is the one the user gave it, else its sender', () => {
  const chosen = { bucket: null, category: 'invoice', folder_id: null } as const;
  expect(displayCategory(makeRow({}, { sender_category: 'meeting' }))).toBe('meeting');
  expect(displayCategory(makeRow({}, { choice: chosen, sender_category: 'meeting' }))).toBe('invoice');
  expect(displayCategory(makeRow({}, { ...sortedAs('press'), sender_category: 'meeting' }))).toBe('press');
  expect(displayCategory(makeRow({}, {}))).toBeNull();
});
