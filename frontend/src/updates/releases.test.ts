import { expect, test } from 'vitest';
import { compareVersions, parseReleaseNotes } from './releases';

test.each([
  ['v1.2', '1.2.0', 0],
  ['1.10.0', '1.9.9', 1],
  ['0.5.64-beta', '0.5.64+7', 0],
  ['1.x.3', '1.0.4', -1],
])('%s against %s', (a, b, sign) => expect(Math.sign(compareVersions(a, b))).toBe(sign));

test('release notes gather under their version', () => {
  expect(
    parseReleaseNotes('# Plivet\n- orphan\n## v1.1.0 - 2026-03-02\r\n- one\nprose\n- two\n## 1.0.0\n- first'),
  ).toEqual([
    { version: '1.1.0', date: '2026-03-02', notes: ['one', 'two'] },
    { version: '1.0.0', date: null, notes: ['first'] },
  ]);
});
