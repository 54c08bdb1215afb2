import { expect, test } from 'vitest';
import { setLanguage, t } from '.';
import type { Texts } from './language';
import { texts } from './texts';

const placeholders = (text: string) => [...new Set(text.match(/\{\w+\}/g))].sort();

test('both languages of a text take the same placeholders', () => {
  const mismatched = Object.entries(texts).filter(
    ([, [french, english]]) => placeholders(french).join() !== placeholders(english).join(),
  );
  expect(mismatched).toEqual([]);
});

test('no area overwrites a key of another', () => {
  const areas = import.meta.glob<Record<string, Texts>>(['./texts/*.ts', '!./texts/index.ts'], { eager: true });
  const keys = Object.values(areas).flatMap((area) => Object.values(area).flatMap(Object.keys));
  expect(keys.filter((key, index) => keys.indexOf(key) !== index)).toEqual([]);
  expect(keys).toHaveLength(Object.keys(texts).length);
});

test('values are put in as they are', () => {
  expect(t('menu.ruleSet', { sender: '{bucket} $&', bucket: 'Spam' })).toBe(
    'Les mails de {bucket} $& iront toujours dans « Spam ».',
  );
});

test('French elides "de" before a vowel, accented or capital, and nowhere else', () => {
  const cases: [string, string][] = [
    ['Inès', "Les mails d'Inès iront toujours dans « Spam »."],
    ['élodie@x.fr', "Les mails d'élodie@x.fr iront toujours dans « Spam »."],
    ['Yann', "Les mails d'Yann iront toujours dans « Spam »."],
    ['Hugo', 'Les mails de Hugo iront toujours dans « Spam ».'],
    ['Jean', 'Les mails de Jean iront toujours dans « Spam ».'],
  ];
  for (const [sender, text] of cases) expect(t('menu.ruleSet', { sender, bucket: 'Spam' })).toBe(text);
  setLanguage('en');
  expect(t('menu.ruleSet', { sender: 'Inès', bucket: 'Spam' })).toBe('Mail from Inès will always go to “Spam”.');
  setLanguage('fr');
});
