// The user's own categories are the store's local folders.

import { api, type LocalFolder } from '../../bridge';
import { t } from '../../i18n';
import { movedTo, toggled } from '../../lib/collections';
import { ask, askDestructive, askText, notify } from '../../ui';
import { showError } from '../failures';
import { setLayout, useLayout } from '../layout';
import { CategoryDialog, type CategoryForm } from '../list/CategoryDialog';
import { reloadFolders, reloadMail } from '../loading';
import { folderIdOf, rankOf, type Group, type GroupHead } from '../model/groups';
import type { Line } from '../model/lines';
import { mailbox, useMailbox } from '../state';
import { fileInFolder } from './choices';

async function changeFolders(command: Promise<unknown>) {
  await command.catch(showError);
  await reloadFolders();
}

async function createFolder(name: string, parentId: string | null, description: string | null) {
  const folder = await api.createFolder(name, parentId, description);
  useMailbox.setState(({ createdFolders }) => ({ createdFolders: [...createdFolders, folder.id] }));
  await reloadFolders();
  return folder;
}

export function newCategory(parent?: LocalFolder) {
  const save = async ({ name, parentId, description }: CategoryForm) => {
    // Refused where a sibling has the name, which leaves the dialog open for another.
    const folder = await createFolder(name, parentId, description);
    notify(t(folder.description ? 'category.created' : 'category.createdPlain', { name: folder.name }));
  };
  return ask((close) => (
    <CategoryDialog parentId={parent?.id} folders={mailbox().folders} onSave={save} onClose={() => close(null)} />
  ));
}

export function editCategory(folder: LocalFolder) {
  const save = async ({ name, parentId, description }: CategoryForm) => {
    await api.updateFolder(folder.id, name, parentId);
    // A new description makes the model label the mail again, so an unchanged one is not sent.
    if (description !== folder.description) await api.setFolderDescription(folder.id, description);
    await reloadFolders();
  };
  return ask((close) => (
    <CategoryDialog folder={folder} folders={mailbox().folders} onSave={save} onClose={() => close(null)} />
  ));
}

export async function fileInNewFolder(line: Line) {
  const name = await askText({
    title: t('category.new'),
    label: t('folders.namePrompt'),
    confirm: t('category.create'),
  });
  const folder = name && (await createFolder(name, null, null).catch(showError));
  if (folder) await fileInFolder(line, folder.id);
}

export async function removeCategory({ id, name }: LocalFolder) {
  if (!(await askDestructive(t('category.remove'), t('category.removeConfirm', { name })))) return;
  await changeFolders(api.deleteFolder(id));
  await reloadMail();
}

export async function togglePin({ key, topic }: Group) {
  if (topic.kind === 'folder')
    await changeFolders(api.setFolderStyle(topic.folder.id, !topic.folder.pinned, topic.folder.color));
  else setLayout('groupPins', toggled(useLayout.getState().groupPins, key));
}

export async function setGroupColor({ key, topic }: Group, color: string | null) {
  if (topic.kind === 'folder') await changeFolders(api.setFolderStyle(topic.folder.id, topic.folder.pinned, color));
  else setLayout('groupColors', { ...useLayout.getState().groupColors, [key]: color ?? undefined });
}

/** The groups, itself included, among which this one may move. */
export function peersOf({ group, siblings }: GroupHead): Group[] {
  const { groupPins } = useLayout.getState();
  return siblings.filter((sibling) => rankOf(sibling, groupPins) === rankOf(group, groupPins));
}

/** Puts the group of the given key at the place of `target`, when the two are peers. */
export async function moveGroup(key: string, target: GroupHead, targetKey = target.group.key) {
  const peers = peersOf(target);
  const keys = peers.map((peer) => peer.key);
  if (!keys.includes(key)) return;
  const order = [
    ...movedTo(keys, key, targetKey),
    ...useLayout.getState().groupOrder.filter((other) => !keys.includes(other)),
  ];
  setLayout('groupOrder', order);
  await changeFolders(api.setFolderOrder(order.flatMap((other) => folderIdOf(other) ?? [])));
}
