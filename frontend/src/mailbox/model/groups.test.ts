import { expect, test } from 'vitest';
import type { LocalFolder, MailRow, RemoteFolder } from '../../bridge';
import { makeFolder, makeRow, sortedAs } from '../../bridge/demo/rows';
import { hoursAgo } from '../../bridge/demo/support';
import { answerGroups, filedGroups, flattenGroups, isLine, type Group } from './groups';
import { filterLines } from './search';
import { folderSections, moveTargets } from './serverFolders';
import { soloConversation } from './threads';

const line = (row: Partial<MailRow>) => soloConversation(makeRow({}, row));

const folder = (id: string, more?: Partial<LocalFolder>) => makeFolder(id, id, more);

const outline = (groups: Group[], folded: string[] = []) =>
  flattenGroups(groups, folded)
    .map((item) => (isLine(item) ? '·' : `${'>'.repeat(item.depth)}${item.group.key}=${item.group.total}`))
    .join(' ');

test('mail that has waited over 30 days is set apart', () => {
  const lines = [24 * 29, 24 * 31].map((age) => soloConversation(makeRow({ date: hoursAgo(age) })));
  expect(outline(answerGroups(lines, Date.now()))).toBe('· _stale=1 ·');
});

test('the filed view ranks, nests and folds its groups', () => {
  const folders = [
    folder('top', { important: true }),
    folder('parent'),
    folder('child', { parent_id: 'parent' }),
    folder('unused'),
  ];
  const lines = [
    line(sortedAs('invoice')),
    line({ ...sortedAs('invoice'), folder_id: 'deleted' }),
    line(sortedAs('press')),
    line({ folder_id: 'child' }),
    line({ folder_id: 'child', starred: true }),
  ];
  const arranged = (order: string[], pins: string[]) => filedGroups(lines, folders, { order, pins, created: [] });

  expect(outline(arranged([], []))).toBe(
    '_starred=1 · _folder:top=0 invoice=2 · · _folder:parent=1 >_folder:child=1 · press=1 ·',
  );
  expect(outline(arranged(['_folder:parent'], ['press']), ['_folder:parent', 'invoice'])).toBe(
    '_starred=1 · _folder:top=0 press=1 · _folder:parent=1 invoice=2',
  );
});

test.each([
  ['ecole', 1],
  ['ÉCOLE  cantine', 1],
  ['ecole piscine', 0],
])('searching "%s"', (query, found) => {
  expect(filterLines([soloConversation(makeRow({ subject: 'École', body_text: 'La cantine' }))], query)).toHaveLength(
    found,
  );
});

test('server folders are split into roles, inbox children and own trees', () => {
  const remote = (path: string, role: RemoteFolder['role'] = null, selectable = true): RemoteFolder => ({
    path,
    role,
    selectable,
    name: path.split('/').at(-1)!,
    parent: path.split('/').slice(0, -1).join('/') || null,
    delimiter: '/',
    unseen: null,
    total: null,
  });
  const folders = [
    remote('INBOX', 'inbox'),
    remote('INBOX/Bank'),
    remote('[Gmail]', null, false),
    remote('[Gmail]/Bin', 'trash'),
    remote('Work'),
    remote('Work/2026'),
    remote('Home'),
  ];
  const { roles, underInbox, own } = folderSections(folders);
  expect(roles.map(({ path }) => path)).toEqual(['[Gmail]/Bin']);
  expect([...underInbox, ...own].map(({ folder, depth }) => `${depth}${folder.name}`)).toEqual([
    '0Bank',
    '0Home',
    '0Work',
    '12026',
  ]);
  expect(moveTargets(folders).map(({ name }) => name)).toEqual(['Bank', 'Work', 'Work / 2026', 'Home']);
});
