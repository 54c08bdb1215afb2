import { expect, test } from 'vitest';
import { firstChars } from './text';

test('text is cut after whole characters, counting one for each character beyond U+FFFF', () => {
  expect(firstChars('é'.repeat(5), 3)).toBe('ééé');
  expect(firstChars('😀'.repeat(5), 3)).toBe('😀😀😀');
  expect(firstChars(`ab😀cd`, 3)).toBe('ab😀');
  expect(firstChars('😀'.repeat(12_000), 12_000)).toHaveLength(24_000);
  expect(firstChars('abc', 10)).toBe('abc');
});
