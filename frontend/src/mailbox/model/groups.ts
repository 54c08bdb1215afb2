import type { Bucket, Category, LocalFolder } from '../../bridge';
import { groupBy, sum } from '../../lib/collections';
import { DAY } from '../../lib/dates';
import { displayCategory, isAnswered } from './buckets';
import { countUnread, type Line } from './lines';

const STALE_AGE = 30 * DAY;

export type GroupTopic =
  | { kind: 'untitled' | 'stale' | 'answered' | 'starred' }
  | { kind: 'category'; category: Category }
  | { kind: 'folder'; folder: LocalFolder }
  | { kind: 'bucket'; bucket: Bucket };

export interface Group {
  key: string;
  topic: GroupTopic;
  lines: Line[];
  children: Group[];
  /** Both counts include the children. */
  total: number;
  unread: number;
}

/** How the user arranged the filed view. */
export interface Arrangement {
  order: string[];
  pins: string[];
  /** Folders made a moment ago, shown although they are empty. */
  created: string[];
}

const FOLDER_KEY = '_folder:';

function keyOf(topic: GroupTopic): string {
  if (topic.kind === 'category') return topic.category;
  if (topic.kind === 'folder') return FOLDER_KEY + topic.folder.id;
  if (topic.kind === 'bucket') return `_bucket:${topic.bucket}`;
  return topic.kind === 'untitled' ? '' : `_${topic.kind}`;
}

/** The local folder that a group of this key shows, if it shows one. */
export const folderIdOf = (key: string) => (key.startsWith(FOLDER_KEY) ? key.slice(FOLDER_KEY.length) : null);

export function makeGroup(topic: GroupTopic, lines: Line[], children: Group[] = []): Group {
  return {
    key: keyOf(topic),
    topic,
    lines,
    children,
    total: lines.length + sum(children, (child) => child.total),
    unread: countUnread(lines) + sum(children, (child) => child.unread),
  };
}

export function answerGroups(lines: Line[], now: number): Group[] {
  const byAge = groupBy(lines, (line) => (now - line.time > STALE_AGE ? 'stale' : 'untitled'));
  return (['untitled', 'stale'] as const)
    .map((kind) => makeGroup({ kind }, byAge.get(kind) ?? []))
    .filter(({ total }) => total > 0);
}

/** One group for each topic that has mail, the largest first. */
export function topicGroups(lines: Line[], folders: LocalFolder[], withStarred: boolean): Group[] {
  const foldersById = new Map(folders.map((folder) => [folder.id, folder]));
  const topicOf = ({ lead }: Line): GroupTopic => {
    const folder = foldersById.get(lead.folder_id ?? '');
    if (withStarred && lead.starred) return { kind: 'starred' };
    if (folder) return { kind: 'folder', folder };
    return isAnswered(lead) ? { kind: 'answered' } : { kind: 'category', category: displayCategory(lead) ?? 'other' };
  };
  return [...groupBy(lines, (line) => keyOf(topicOf(line))).values()]
    .map((members) => makeGroup(topicOf(members[0]!), members))
    .sort((a, b) => b.total - a.total);
}

export const PINNED_RANK = 2;

/** Starred mail, then the Important folder, then what is pinned, then the rest. A group only moves within its rank. */
export function rankOf({ key, topic }: Group, pins: string[]): number {
  if (topic.kind === 'starred') return 0;
  if (topic.kind === 'folder' && topic.folder.important) return 1;
  return (topic.kind === 'folder' ? topic.folder.pinned : pins.includes(key)) ? PINNED_RANK : 3;
}

/** The folders under each parent id. One whose parent is gone stands at the root, under null. */
function foldersByParent(folders: LocalFolder[]) {
  const ids = new Set<string | null>(folders.map(({ id }) => id));
  return groupBy(folders, ({ parent_id }) => (ids.has(parent_id) ? parent_id : null));
}

/** Each folder followed by its descendants, without the branch that starts at `leftOut`. */
export function folderOutline(folders: LocalFolder[], leftOut?: string): { folder: LocalFolder; depth: number }[] {
  const children = foldersByParent(folders);
  const under = (parent: string | null, depth: number): ReturnType<typeof folderOutline> =>
    (children.get(parent) ?? [])
      .filter(({ id }) => id !== leftOut)
      .flatMap((folder) => [{ folder, depth }, ...under(folder.id, depth + 1)]);
  return under(null, 0);
}

/** The filed view: folders nested under their parents, in the user's arrangement. */
export function filedGroups(lines: Line[], folders: LocalFolder[], { order, pins, created }: Arrangement): Group[] {
  const flat = topicGroups(lines, folders, true);
  const linesByKey = new Map(flat.map((group) => [group.key, group.lines]));
  const children = foldersByParent(folders);

  const place = ({ key }: Group) => (order.includes(key) ? order.indexOf(key) : order.length);
  const arranged = (groups: Group[]) =>
    groups.sort((a, b) => rankOf(a, pins) - rankOf(b, pins) || place(a) - place(b) || b.total - a.total);

  const folderGroups = (parent: string | null): Group[] =>
    (children.get(parent) ?? []).flatMap((folder) => {
      const topic = { kind: 'folder', folder } as const;
      const group = makeGroup(topic, linesByKey.get(keyOf(topic)) ?? [], arranged(folderGroups(folder.id)));
      const shownWhenEmpty = folder.important || !!folder.description || created.includes(folder.id);
      return group.total > 0 || group.children.length > 0 || shownWhenEmpty ? [group] : [];
    });

  return arranged([...folderGroups(null), ...flat.filter(({ topic }) => topic.kind !== 'folder')]);
}

export interface GroupHead {
  group: Group;
  siblings: Group[];
  depth: number;
  folded: boolean;
}

export type ListItem = GroupHead | Line;
export const isLine = (item: ListItem): item is Line => 'lead' in item;

/** Heads and lines in the order they are drawn. A folded group keeps only its head. */
export function flattenGroups(siblings: Group[], foldedKeys: string[], depth = 0): ListItem[] {
  return siblings.flatMap((group): ListItem[] => {
    if (group.topic.kind === 'untitled') return group.lines;
    const head = { group, siblings, depth, folded: foldedKeys.includes(group.key) };
    return head.folded ? [head] : [head, ...group.lines, ...flattenGroups(group.children, foldedKeys, depth + 1)];
  });
}
