import { inLanguage, useLanguage } from './language';
import { texts } from './texts';

export { inLanguage, setLanguage, useLanguage, type Wording } from './language';

export type TextKey = keyof typeof texts;
type Values = Record<string, string | number>;

const startsWithVowel = (value: string) => /^[aeiouy]/i.test(value.normalize('NFD'));

/** French drops the e of "de" before a vowel: "les mails d'Inès". */
const elided = (text: string, values: Values) =>
  text.replace(/(?<!\p{L})([Dd])e (?=\{(\w+)\})/gu, (de, d: string, name: string) =>
    startsWithVowel(String(values[name] ?? '')) ? `${d}'` : de,
  );

/** The text in the current language, with its `{placeholders}` filled in. */
export function t(key: TextKey, values: Values = {}): string {
  const wording = inLanguage(texts[key]);
  const text = useLanguage.getState() === 'fr' ? elided(wording, values) : wording;
  return text.replace(/\{(\w+)\}/g, (placeholder, name: string) => String(values[name] ?? placeholder));
}

type CountedKey = { [Key in TextKey]: `${Key}One` extends TextKey ? Key : never }[TextKey];

/** A number with its digits grouped as the language writes them: "4 254", "4,254". */
export const formatCount = (n: number) => n.toLocaleString(useLanguage.getState());

/** A text about `{n}` things. Its singular stands under the same key followed by "One". */
export function tCount(key: CountedKey, n: number, values: Values = {}): string {
  const language = useLanguage.getState();
  const singular = n === 1 || (n === 0 && language === 'fr');
  return t(singular ? `${key}One` : key, { ...values, n: formatCount(n) });
}
