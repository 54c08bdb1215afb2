// Interface preferences, kept in the page's local storage. A storage that fails reads as empty.

type TextPreference =
  | 'lang'
  | 'plivet.onboarded'
  | 'plivet.compact'
  | 'plivet.threads'
  | 'plivet.inbox.limit'
  | 'plivet.dictation.quality'
  | 'plivet.dictation.mic'
  | 'plivet.narration'
  | 'plivet.introSeen'
  | 'plivet.seenVersion';

type JsonPreference =
  | 'plivet.foldedGroups'
  | 'plivet.groupOrder'
  | 'plivet.groupColors'
  | 'plivet.groupPins'
  | 'plivet.tileOrder'
  | 'plivet.folders.ownOpen';

export function readPreference(key: TextPreference | JsonPreference): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writePreference(key: TextPreference | JsonPreference, value: string) {
  try {
    localStorage.setItem(key, value);
  } catch {
    // The choice still holds until the window closes.
  }
}

/** The stored list or object, or `fallback` when what is stored is not of that kind. */
export function readJsonPreference<T extends object>(key: JsonPreference, fallback: T): T {
  try {
    const value: unknown = JSON.parse(readPreference(key) ?? 'null');
    const fits = typeof value === 'object' && value !== null && Array.isArray(value) === Array.isArray(fallback);
    return fits ? (value as T) : fallback;
  } catch {
    return fallback;
  }
}

export const writeJsonPreference = (key: JsonPreference, value: object) => writePreference(key, JSON.stringify(value));
