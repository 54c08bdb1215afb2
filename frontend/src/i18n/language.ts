import { create } from 'zustand';
import { readPreference, writePreference } from '../lib/preferences';

export type Language = 'fr' | 'en';

/** A text in both languages. */
export type Wording = readonly [french: string, english: string];
export type Texts = Record<string, Wording>;

/** `AppShell` subscribes, which redraws the whole page on a change: only memoized components need to as well. */
export const useLanguage = create<Language>(() => (readPreference('lang') === 'en' ? 'en' : 'fr'));

export function setLanguage(language: Language) {
  writePreference('lang', language);
  useLanguage.setState(language, true);
}

export const inLanguage = ([french, english]: Wording) => (useLanguage.getState() === 'fr' ? french : english);
