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
