import { inLanguage, useLanguage } from './language';
import { texts } from './texts';

export { inLanguage, setLanguage, useLanguage, type Wording } from './language';

export type TextKey = keyof typeof texts;
type Values = Record<string, string | number>;

/** The text in the current language, with its `{placeholders}` filled in. */
export function t(key: TextKey, values: Values = {}): string {
  return inLanguage(texts[key]).replace(/\{(\w+)\}/g, (placeholder, name: string) =>
    String(values[name] ?? placeholder),
  );
}

type CountedKey = { [Key in TextKey]: `${Key}One` extends TextKey ? Key : never }[TextKey];

/** A text about `{n}` things. Its singular stands under the same key followed by "One". */
export function tCount(key: CountedKey, n: number, values: Values = {}): string {
  const language = useLanguage.getState();
  const singular = n === 1 || (n === 0 && language === 'fr');
  return t(singular ? `${key}One` : key, { ...values, n: n.toLocaleString(language) });
}
