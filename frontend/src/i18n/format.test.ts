import { expect, onTestFinished, test } from 'vitest';
import { setLanguage } from '.';
import { formatSize } from './format';

test.each([
  ['fr', 512, '512 o'],
  ['fr', 82_944, '81 Ko'],
  ['fr', 1_048_575, '1,0 Mo'],
  ['fr', 2_516_582, '2,4 Mo'],
  ['en', 82_944, '81 KB'],
  ['en', 2_516_582, '2.4 MB'],
] as const)('in %s, %i bytes read %s', (language, bytes, shown) => {
  setLanguage(language);
  onTestFinished(() => setLanguage('fr'));
  expect(formatSize(bytes)).toBe(shown);
});
