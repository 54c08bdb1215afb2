import { create } from 'zustand';
import type { Bucket } from '../bridge';
import { readJsonPreference, readPreference, writeJsonPreference, writePreference } from '../lib/preferences';

export type TileId = Bucket | 'unread';
export const DEFAULT_TILES: TileId[] = ['filed', 'answer', 'check', 'spam', 'unread'];

const storedTiles = readJsonPreference<TileId[]>('plivet.tileOrder', []).filter((id) => DEFAULT_TILES.includes(id));

/** How the user likes the mailbox drawn. Each field is the preference of the same name. */
export const useLayout = create(() => ({
  compact: readPreference('plivet.compact') !== 'off',
  threads: readPreference('plivet.threads') !== 'off',
  tileOrder: [...new Set([...storedTiles, ...DEFAULT_TILES])],
  foldedGroups: readJsonPreference<string[]>('plivet.foldedGroups', []),
  groupOrder: readJsonPreference<string[]>('plivet.groupOrder', []),
  groupPins: readJsonPreference<string[]>('plivet.groupPins', []),
  groupColors: readJsonPreference<Record<string, string | undefined>>('plivet.groupColors', {}),
  'folders.ownOpen': readJsonPreference<Record<string, boolean>>('plivet.folders.ownOpen', {}),
}));

export type Layout = ReturnType<typeof useLayout.getState>;

export function setLayout<Field extends keyof Layout>(field: Field, value: Layout[Field]) {
  useLayout.setState({ [field]: value });
  const key = `plivet.${field as keyof Layout}` as const;
  if (key === 'plivet.compact' || key === 'plivet.threads') writePreference(key, value ? 'on' : 'off');
  else writeJsonPreference(key, value as object);
}
