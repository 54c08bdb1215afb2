import type { FolderRole, RemoteFolder } from '../../bridge';
import { groupBy } from '../../lib/collections';

const DEEPEST_LEVEL = 10;

export interface FolderNode {
  folder: RemoteFolder;
  depth: number;
}

export const folderWithRole = (folders: RemoteFolder[] | undefined, role: FolderRole) =>
  folders?.find((folder) => folder.role === role && folder.selectable);

export const isWithin = (path: string, { path: top, delimiter }: RemoteFolder) =>
  path === top || (!!delimiter && path.startsWith(top + delimiter));

/** "Clients / Dupont": the names from the top down, without the inbox. */
function pathName(folder: RemoteFolder, folders: RemoteFolder[]): string {
  const parent = folders.find(({ path }) => path === folder.parent && path !== folder.path);
  return parent && parent.role !== 'inbox' ? `${pathName(parent, folders)} / ${folder.name}` : folder.name;
}

/** Where an inbox mail can be moved to. */
export function moveTargets(folders: RemoteFolder[]) {
  return folders
    .filter(({ selectable, role }) => selectable && (role === null || role === 'archive' || role === 'junk'))
    .map((folder) => ({ folder, name: pathName(folder, folders) }));
}

/** An account's folders as the sidebar shows them, each tree flattened in name order. */
export function folderSections(folders: RemoteFolder[]) {
  const inbox = folders.find(({ role }) => role === 'inbox');
  const plain = folders.filter(({ role }) => role === null).sort((a, b) => a.name.localeCompare(b.name));
  const parents = new Set([inbox, ...plain].map((folder) => folder?.path));
  const children = groupBy(plain, ({ parent }) => (parent !== null && parents.has(parent) ? parent : null));

  const tree = (level: RemoteFolder[] = [], depth = 0): FolderNode[] =>
    depth < DEEPEST_LEVEL
      ? level.flatMap((folder) => [{ folder, depth }, ...tree(children.get(folder.path), depth + 1)])
      : [];

  // Such as "[Gmail]", which only holds the folders listed by role.
  const isBareContainer = (folder: RemoteFolder) => !folder.selectable && !children.has(folder.path);

  return {
    roles: folders.filter(({ role, selectable }) => role !== null && role !== 'inbox' && selectable),
    underInbox: tree(inbox && children.get(inbox.path)),
    own: tree(children.get(null)?.filter((folder) => !isBareContainer(folder))),
  };
}
