import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, expect, test, vi } from 'vitest';
import type { AccountConfig, MailRow, RemoteFolder, SyncProgress } from '../../bridge';
import { HOME, makeFolder, makeRow, sortedAs, WORK } from '../../bridge/demo/rows';
import { deferred, fakeHost } from '../../testing/fakeHost';
import { ContextMenu, Questions, Toasts } from '../../ui';
import { showError } from '../failures';
import { EmptyList } from '../list/EmptyList';
import { ListHeader } from '../list/ListHeader';
import { MailLine } from '../list/MailLine';
import { lineOf, listing, selectedLine } from '../listing';
import { reloadMail } from '../loading';
import { reloadRemoteView } from '../remoteViews';
import { NO_CHOICE } from '../model/choices';
import { isLine, type GroupHead } from '../model/groups';
import type { Line } from '../model/lines';
import { rowKey } from '../model/mail';
import { soloConversation } from '../model/threads';
import { groupMenu } from '../menus/groupMenu';
import { mailMenu } from '../menus/mailMenu';
import { MailboxSidebar } from '../sidebar/MailboxSidebar';
import { ServerFolderTree } from '../sidebar/ServerFolderTree';
import { mailbox, useMailbox } from '../state';
import { Tiles } from '../Tiles';
import { Toolbar } from '../Toolbar';
import { emptyBin } from './bins';
import { moveGroup, newCategory } from './categories';
import { chooseBucket, chooseCategory, dropOnGroup, fileInFolder, setSenderRule, takesDrop } from './choices';
import { markLinesHandled, setReminder, toggleHandled, toggleSeen, toggleStar } from './marks';
import { fileOnServer, trashLines } from './moves';
import {
  markUpTo,
  openLine,
  openView,
  reloadAccounts,
  searchServer,
  selectAccount,
  selectLine,
  toggleMarked,
} from './navigation';
import { followProgress, reconnect, runPass } from './passes';
import { deleteServerFolder, renameServerFolder } from './serverFolders';

const accounts = [WORK, HOME].map((id) => ({ id, email: id, oauth: id === HOME ? 'google' : null }) as AccountConfig);
const toAnswer = (row: Partial<MailRow> = {}) => makeRow({}, { ...sortedAs('meeting'), ...row });
const menuLabels = (line: Line) =>
  mailMenu(line).flatMap((item) => (typeof item === 'object' && item && 'label' in item ? [item.label] : []));

function open(rows: MailRow[], answers: Parameters<typeof fakeHost>[0] = {}) {
  vi.useFakeTimers();
  const host = fakeHost({
    list_messages: ({ accountId }) => (accountId === WORK ? rows : []),
    trash_messages: () => ({ name: 'Corbeille', path: 'Trash' }),
    ...answers,
  });
  useMailbox.setState({ ...useMailbox.getInitialState(), accounts, rows }, true);
  render(
    <>
      <Toasts />
      <Questions />
    </>,
  );
  return host;
}

const settle = (action: () => unknown) => act(async () => void (action(), await vi.advanceTimersByTimeAsync(0)));
const click = (name: string) => settle(() => fireEvent.click(screen.getByRole('button', { name })));

afterEach(() => void vi.runOnlyPendingTimers());

test('a mail of a linked folder never gets a command that names an inbox uid', async () => {
  const line = soloConversation(toAnswer({ uid: 7, folder: 'Clients', forced_bucket: 'filed', forced_by: 'folder' }));
  const host = open([line.lead, toAnswer({ uid: 7 })]);
  await settle(() => [
    chooseBucket(line, 'spam'),
    dropOnGroup(line, { topic: { kind: 'category', category: 'invoice' }, lines: [] }),
    toggleHandled(line),
    markLinesHandled([line]),
    setReminder(line.lead, '2030-01-01T09:00'),
    fileOnServer(line, { path: 'Archive', name: 'Archive' }),
  ]);
  expect(host.commands().filter((command) => !command.startsWith('list_'))).toEqual([]);

  await settle(() => fileInFolder(line, 'f2'));
  expect(host.sent('file_in_category')).toEqual([{ accountId: WORK, folder: 'Clients', uid: 7, folderId: 'f2' }]);
  expect(host.sent('set_mail_choice')).toEqual([]);
});

/** What a drag carries between its events, as the browser's own would. */
function dataTransfer() {
  const data = new Map<string, string>();
  return {
    get types() {
      return [...data.keys()];
    },
    setData: (type: string, value: string) => void data.set(type, value),
    getData: (type: string) => data.get(type) ?? '',
    dropEffect: 'move',
    effectAllowed: 'all',
    files: [],
  };
}

// A drop that would do nothing is refused as the pointer comes over, rather than taken and forgotten.
test.each([
  ['an inbox mail of its account', WORK, {}, true],
  ['a mail of another account', HOME, {}, false],
  [
    'a mail that lies in a server folder',
    WORK,
    { folder: 'Clients', forced_bucket: 'filed', forced_by: 'folder' },
    false,
  ],
] as const)('a server folder takes %s', async (_, account_id, place: Partial<MailRow>, taken) => {
  const row = makeRow({ account_id }, { ...sortedAs('meeting'), uid: 7, ...place });
  const archive = { path: 'Archive', name: 'Archive', parent: null, role: null, selectable: true } as RemoteFolder;
  const host = open([row], {
    list_messages: () => [row],
    file_messages: () => ({ name: 'Archive', path: 'Archive' }),
    refresh_server_folders: () => [archive],
  });
  useMailbox.setState({ serverFolders: { [WORK]: [archive] } });
  const line = soloConversation(row);
  const { container } = render(<MailLine line={line} selected={false} compact={false} />);
  render(<ServerFolderTree accountId={WORK} hiddenRoles={[]} />);
  const target = screen.getByRole('button', { name: 'Archive' }).closest('.nav-entry')!;

  const drag = dataTransfer();
  fireEvent.dragStart(container.querySelector('.line')!, { dataTransfer: drag });
  fireEvent.dragOver(target, { dataTransfer: drag });
  expect(target.hasAttribute('data-drop')).toBe(taken);
  expect(drag.dropEffect).toBe(taken ? 'move' : 'none');
  await settle(() => fireEvent.drop(target, { dataTransfer: drag }));
  expect(host.sent('file_messages')).toEqual(
    taken ? [{ accountId: WORK, uids: [7], path: 'Archive', create: null }] : [],
  );
  expect(takesDrop(line, { topic: { kind: 'category', category: 'invoice' }, lines: [] })).toBe(!place.folder);
});

test('a spam mail dropped on its own group stays in the spam, and one dropped on another group is filed there', async () => {
  const fake = makeRow({ subject: 'Votre colis' }, { ...sortedAs('spam'), uid: 4 });
  const invoice = makeRow({ subject: 'Facture' }, { ...sortedAs('invoice'), uid: 5, forced_bucket: 'spam' });
  const host = open([fake, invoice]);
  await settle(() => openView({ kind: 'bucket', bucket: 'spam' }));
  const groupOf = (key: string) => listing().groups.find((group) => group.key === key)!;
  const line = lineOf(rowKey(fake))!;

  expect(takesDrop(line, groupOf('spam'))).toBe(false);
  await settle(() => dropOnGroup(line, groupOf('spam')));
  expect(host.sent('set_mail_choice')).toEqual([]);

  await settle(() => dropOnGroup(line, groupOf('invoice')));
  expect(host.sent('set_mail_choice')).toEqual([
    { accountId: WORK, uid: 4, choice: { ...NO_CHOICE, bucket: 'filed', category: 'invoice' } },
  ]);
});

test.each([
  ['Archive', 'Archive'],
  ['INBOX', null],
])('a search hit of %s is acted on in that folder', async (searched, folder) => {
  const hits = ({ accountId }: Record<string, unknown>) => ({
    folder: searched,
    rows: accountId === WORK ? [makeRow({}, { uid: 9, folder: `recherche:${searched}` })] : [],
  });
  const host = open([], { search_server: hits });
  await settle(() => openView({ kind: 'search', query: 'devis', folder: null, accountId: null }));
  await settle(() => trashLines(listing().lines));
  expect(host.sent('trash_messages')).toEqual([{ accountId: WORK, uids: [9], folder }]);
});

// Gmail searches all mail from any folder: only a hit that lies in the folder searched is of its role.
test.each([
  ['drafts', 'Reprendre le brouillon', 'Drafts'],
  ['trash', 'Restaurer', 'Trash'],
  ['junk', 'Pas un spam', 'Spam'],
] as const)('a hit found from the %s folder is offered "%s" only when it lies there', async (role, offer, path) => {
  const searchedFrom = { path, name: path, role, selectable: true } as RemoteFolder;
  for (const [searched, offered] of [
    [path, true],
    ['[Gmail]/Tous', false],
  ] as const) {
    const hits = ({ accountId }: Record<string, unknown>) => ({
      folder: searched,
      rows: accountId === WORK ? [makeRow({}, { uid: 9, folder: `recherche:${searched}` })] : [],
    });
    open([], { search_server: hits, server_folders: () => [searchedFrom] });
    await settle(() => openView({ kind: 'search', query: 'devis', folder: searchedFrom, accountId: WORK }));
    expect(menuLabels(listing().lines[0]!).includes(offer)).toBe(offered);
  }
});

test.each([
  ['the store refuses', 'une catégorie voisine porte déjà ce nom'],
  ['the store makes', '« Devis » est créée : glisse des mails dessus.'],
])('a new category that %s says what became of it', async (_, said) => {
  const refused = !said.startsWith('«');
  const folders = [makeFolder('f1', 'Factures')];
  const host = open([], {
    create_folder: () => (refused ? Promise.reject(said) : makeFolder('f9', 'Devis', { parent_id: 'f1' })),
  });
  useMailbox.setState({ folders });
  await settle(() => newCategory(folders[0]));
  fireEvent.change(screen.getByLabelText('Nom'), { target: { value: 'Devis' } });
  await click('Créer');
  screen.getByText(said);
  expect(host.sent('create_folder')).toEqual([{ name: 'Devis', parentId: 'f1', description: null }]);
  // Refused, the dialog stays open for another name.
  expect(screen.queryByRole('dialog') !== null).toBe(refused);
  if (refused) await click('Annuler');
});

test('of two folders that the server calls the bin, only the one that the bin commands find offers them', async () => {
  const bins = ['Trash', 'Deleted Messages'].map(
    (path) => ({ path, name: path, role: 'trash', selectable: true }) as RemoteFolder,
  );
  for (const folder of bins) {
    open([], { open_server_folder: () => [makeRow({}, { uid: 9, folder: folder.path })], server_folders: () => bins });
    await settle(() => openView({ kind: 'folder', accountId: WORK, folder }));
    const { unmount } = render(<ListHeader />);
    const offered = folder === bins[0];
    expect(menuLabels(listing().lines[0]!).includes('Restaurer')).toBe(offered);
    expect(!!screen.queryByRole('button', { name: 'Vider la corbeille' })).toBe(offered);
    unmount();
  }
});

test("a star given while a folder's stored copy is read stays through the server's failure", async () => {
  const archive = { path: 'Archive', name: 'Archive', role: null, selectable: true } as RemoteFolder;
  const row = makeRow({}, { uid: 9, folder: 'Archive', starred: false });
  const copies = [[row], deferred<MailRow[]>()] as const;
  let read = 0;
  open([], {
    cached_server_folder: () => (read++ === 0 ? copies[0] : copies[1].promise),
    open_server_folder: () => Promise.reject('serveur injoignable'),
  });
  await settle(() => openView({ kind: 'folder', accountId: WORK, folder: archive }));
  await settle(() => [reloadRemoteView(), toggleStar(listing().lines[0]!.lead)]);
  await settle(() => copies[1].resolve([row]));
  expect(mailbox().remoteRows).toMatchObject([{ uid: 9, starred: true }]);
});

test('a search from a server folder asks only the account that folder belongs to', async () => {
  const archive = { path: 'Archive', name: 'Archive', role: null, selectable: true } as RemoteFolder;
  const host = open([], { search_server: () => ({ folder: 'Archive', rows: [] }) });
  await settle(() => openView({ kind: 'folder', accountId: HOME, folder: archive }));
  await settle(() => (useMailbox.setState({ query: 'devis' }), searchServer()));
  await settle(() => (useMailbox.setState({ query: 'devis 2024' }), searchServer()));
  expect(host.sent('search_server')).toEqual(
    ['devis', 'devis 2024'].map((query) => ({ accountId: HOME, folder: 'Archive', query, limit: 40 })),
  );
});

test("a search from a bin's view looks in the bin of each account that has one, whose hits can be restored", async () => {
  const trash = { path: 'Corbeille', name: 'Corbeille', role: 'trash', selectable: true } as RemoteFolder;
  const hit = makeRow({}, { uid: 4 });
  const host = open([], {
    server_folders: ({ accountId }) => (accountId === WORK ? [trash] : []),
    refresh_server_folders: ({ accountId }) => (accountId === WORK ? [trash] : []),
    search_server: ({ folder }) => ({ folder, rows: [hit] }),
  });
  useMailbox.setState({ serverFolders: { [WORK]: [trash], [HOME]: [] } });
  await settle(() => openView({ kind: 'role', role: 'trash' }));
  await settle(() => (useMailbox.setState({ query: 'devis' }), searchServer()));

  expect(host.sent('search_server')).toEqual([{ accountId: WORK, folder: 'Corbeille', query: 'devis', limit: 40 }]);
  const [line] = listing().lines;
  expect(line?.lead.folder).toBe('Corbeille');
  expect(menuLabels(line!)).toContain('Restaurer');
});

test('Enter in the search field searches the server and keeps the words there, which narrow no hit', async () => {
  // The server matched this one on what the page does not see of it, such as an attachment's name.
  const hit = makeRow(
    { subject: 'Pièces du dossier', body_text: 'Voici le tout.' },
    { uid: 9, folder: 'recherche:INBOX' },
  );
  const host = open([], {
    search_server: ({ accountId }) => ({ folder: 'INBOX', rows: accountId === WORK ? [hit] : [] }),
  });
  render(<Toolbar />);
  const field = screen.getByRole('textbox', { name: 'Rechercher' });
  await settle(() => fireEvent.change(field, { target: { value: ' devis ' } }));
  await settle(() => fireEvent.submit(field));

  expect(host.sent('search_server')).toMatchObject([{ query: 'devis' }, { query: 'devis' }]);
  expect(field).toHaveProperty('value', 'devis');
  expect(listing().lines.map(({ lead }) => lead.uid)).toEqual([9]);
  await settle(() => fireEvent.change(field, { target: { value: 'devis signé' } }));
  expect(listing().lines).toEqual([]);
});

test('a choice keeps the other parts of the earlier one, and undo brings that one back', async () => {
  const earlier = { ...NO_CHOICE, category: 'meeting', folder_id: 'f2' } as const;
  const row = toAnswer({ choice: earlier });
  const host = open([row]);
  await settle(() => chooseBucket(soloConversation(row), 'spam'));
  await click('Annuler');
  expect(host.sent('set_mail_choice').map(({ choice }) => choice)).toEqual([{ ...earlier, bucket: 'spam' }, earlier]);
});

test('undoing a choice keeps what was done to the mail since, while the native side stores it', async () => {
  const row = toAnswer({ starred: false });
  const stored = deferred<null>();
  let choices = 0;
  open([row], { set_mail_choice: () => (choices++ === 0 ? null : stored.promise) });
  await settle(() => chooseBucket(soloConversation(row), 'check'));
  await settle(() => toggleStar(mailbox().rows[0]!));
  await click('Annuler');
  expect(mailbox().rows[0]).toMatchObject({ starred: true, forced_bucket: null, choice: NO_CHOICE });
  await act(async () => stored.resolve(null));
});

test.each([
  ['a bucket', 'spam'],
  ['no bucket', null],
] as const)('a sender rule given %s keeps the category and folder it had', async (_, bucket) => {
  const row = toAnswer();
  const sender = row.email.from.email;
  const kept = { category: 'invoice', folder_id: 'f2' } as const;
  const host = open([row], { list_sender_rules: () => [{ sender, bucket: 'answer', ...kept }] });
  await settle(() => setSenderRule(row, bucket));
  expect(host.sent('set_sender_rule')).toEqual([{ sender, choice: { bucket, ...kept } }]);
});

test('undoing a choice that server filing acted on takes the mail back under its inbox uid', async () => {
  const row = toAnswer({ uid: 7, choice: { ...NO_CHOICE, bucket: 'answer' } });
  const filed = { ...row, uid: 3, folder: 'Clients', forced_bucket: 'filed', forced_by: 'folder' } as const;
  const host = open([row, filed], { file_filed_now: () => 1 });
  await settle(() => chooseCategory(soloConversation(row), 'invoice', { bucket: 'filed' }));
  await click('Annuler');
  const mails = [{ message_id: row.email.message_id, uid: 7 }];
  expect(host.sent('undo_move')).toEqual([{ accountId: WORK, folder: 'Clients', mails, to: null }]);
  expect(host.sent('file_in_category')).toEqual([]);
});

test('a server filing that fails halfway lists at once the mail that went, and an undo brings it back', async () => {
  const row = toAnswer({ uid: 7, choice: { ...NO_CHOICE, bucket: 'answer' } });
  const filed = { ...row, uid: 3, folder: 'Clients', forced_bucket: 'filed', forced_by: 'folder' } as const;
  let listed: MailRow[] = [row];
  const host = open([row], {
    list_messages: ({ accountId }) => (accountId === WORK ? listed : []),
    file_filed_now: () => {
      listed = [filed];
      throw new Error('le serveur a refusé la suite');
    },
  });
  await settle(() => chooseCategory(soloConversation(row), 'invoice', { bucket: 'filed' }));
  expect(mailbox().rows.map(({ folder, uid }) => [folder, uid])).toEqual([['Clients', 3]]);
  expect(mailbox().error).toBe('le serveur a refusé la suite');

  await click('Annuler');
  const mails = [{ message_id: row.email.message_id, uid: 7 }];
  expect(host.sent('undo_move')).toEqual([{ accountId: WORK, folder: 'Clients', mails, to: null }]);
});

test('a filing suggestion names its whole path in the menu, and only its folder in the row', async () => {
  const row = toAnswer({ uid: 7 });
  const host = open([row], { file_messages: () => ({ name: 'Clients / Acme', path: 'INBOX.Clients.Acme' }) });
  const suggestion = { uid: 7, path: 'INBOX.Clients.Acme', name: 'Clients / Acme', reason: 'sender' } as const;
  useMailbox.setState({ suggestions: new Map([[rowKey(row), suggestion]]) });
  const line = soloConversation(row);
  expect(menuLabels(line)).toContain('Classer dans Clients / Acme');

  const { container } = render(<MailLine line={line} selected={false} compact={false} />);
  fireEvent.pointerEnter(container.querySelector('.line')!);
  await click('Classer dans Acme');
  expect(host.sent('file_messages')).toEqual([
    { accountId: WORK, uids: [7], path: 'INBOX.Clients.Acme', create: null },
  ]);
});

test('filing suggestions are asked for the newest inbox mails of all the accounts together', async () => {
  const older = Array.from({ length: 200 }, () => makeRow({ date: '2026-03-01T10:00:00Z' }));
  const newer = makeRow({ account_id: HOME, date: '2026-03-02T10:00:00Z' });
  const host = open([], { list_messages: ({ accountId }) => (accountId === WORK ? older : [newer]) });
  await settle(() => reloadMail());
  expect(host.sent('suggest_filing')).toEqual([
    { accountId: HOME, uids: [newer.uid] },
    { accountId: WORK, uids: older.slice(0, 199).map(({ uid }) => uid) },
  ]);
});

test('filing asks again for the suggestions, which then name the folder it made and the senders it taught', async () => {
  const [first, second] = [toAnswer({ uid: 7 }), toAnswer({ uid: 8 })];
  const made = { path: '_FACTURES', name: '_FACTURES' };
  const host = open([first!, second!], {
    file_messages: () => made,
    suggest_filing: () => [{ uid: 8, ...made, reason: 'category' }],
  });
  const proposed = (uid: number) => ({ uid, path: null, name: '_FACTURES', reason: 'category' }) as const;
  useMailbox.setState({
    suggestions: new Map([
      [rowKey(first!), proposed(7)],
      [rowKey(second!), proposed(8)],
    ]),
  });

  await settle(() => fileOnServer(soloConversation(first!), proposed(7)));
  expect(host.sent('suggest_filing')).toHaveLength(1);
  expect(menuLabels(soloConversation(second!))).toContain('Classer dans _FACTURES');
});

test('a folder that goes away takes its filing suggestions with it', async () => {
  const row = toAnswer({ uid: 7 });
  const host = open([row], { delete_server_folder: () => [], suggest_filing: () => [] });
  const folder = { path: 'Factures', name: 'Factures', role: null, selectable: true } as RemoteFolder;
  useMailbox.setState({
    serverFolders: { [WORK]: [folder] },
    suggestions: new Map([[rowKey(row), { uid: 7, path: 'Factures', name: 'Factures', reason: 'category' }]]),
  });

  await settle(() => deleteServerFolder(WORK, folder));
  await click('Retirer le dossier');
  expect(host.sent('suggest_filing')).toEqual([{ accountId: WORK, uids: [7] }]);
  expect(menuLabels(soloConversation(row))).not.toContain('Classer dans Factures');
});

test('trashing opens the next mail, which is then read, and is undone by Message-ID', async () => {
  const host = open([toAnswer(), toAnswer({ seen: false })]);
  const [first, second] = listing().lines;
  selectLine(first);
  await settle(() => trashLines([first!]));
  expect(selectedLine()?.lead.uid).toBe(second!.lead.uid);
  expect(host.sent('mark_seen')).toEqual([{ accountId: WORK, folder: null, uid: second!.lead.uid, seen: true }]);
  expect(selectedLine()?.unread).toBe(0);

  await click('Annuler');
  const mails = [{ message_id: first!.lead.email.message_id, uid: first!.lead.uid }];
  expect(host.sent('undo_move')).toEqual([{ accountId: WORK, folder: 'Trash', mails, to: null }]);
});

// The server gives a mail moved back a new uid, under which a listing read once the undo is done has it.
test.each([
  ['lacks the mail', null],
  ['has it again', 900],
])('an undone trash shows its mail once through a listing asked for before the undo that %s', async (_, newUid) => {
  const [kept, trashed] = [toAnswer(), toAnswer()];
  const answers = [deferred<MailRow[]>(), deferred<MailRow[]>()];
  let asked = 0;
  open([kept, trashed], {
    list_messages: ({ accountId }) => (accountId === WORK ? answers[asked++]!.promise : []),
  });
  const listedUids = () => listing().lines.map(({ lead }) => lead.uid);
  const movedBack = { ...trashed, uid: 901 };
  await settle(() => trashLines([listing().lines[1]!]));
  void reloadMail();
  await click('Annuler');
  expect(listedUids()).toEqual([kept.uid, trashed.uid]);

  await act(async () => answers[0]!.resolve(newUid ? [kept, { ...trashed, uid: newUid }] : [kept]));
  expect(listedUids()).toEqual([kept.uid, newUid ?? trashed.uid]);
  // The listing that the undo asks for once it is done.
  await act(async () => answers[1]!.resolve([kept, movedBack]));
  expect(listedUids()).toEqual([kept.uid, movedBack.uid]);
});

test("marking a folder's group read takes in its subfolders, whose mail its count holds", async () => {
  const filed = (uid: number, folder_id: string) =>
    makeRow({}, { uid, seen: false, folder_id, forced_bucket: 'filed', forced_by: 'mail' });
  const host = open([filed(1, 'parent'), filed(2, 'child'), filed(3, 'child')]);
  useMailbox.setState({
    folders: [makeFolder('parent', 'Clients'), makeFolder('child', 'ACME', { parent_id: 'parent' })],
  });
  openView({ kind: 'bucket', bucket: 'filed' });
  const head = listing().items.find((item): item is GroupHead => !isLine(item) && item.group.key === '_folder:parent')!;
  expect(head.group.unread).toBe(3);

  const markRead = groupMenu(head, true).find(
    (item) => typeof item === 'object' && item && 'label' in item && item.label === 'Tout marquer comme lu',
  ) as { run: () => unknown };
  await settle(() => markRead.run());
  expect(host.sent('mark_seen_many').flatMap(({ uids }) => uids as number[])).toEqual([1, 2, 3]);
  expect(listing().lines.map(({ unread }) => unread)).toEqual([0, 0, 0]);
});

test("moving a folder's group among the filed groups stores the order of the folders alone", async () => {
  const filed = (uid: number, more: Partial<MailRow>) =>
    makeRow({}, { uid, forced_bucket: 'filed', forced_by: 'mail', ...sortedAs('invoice'), ...more });
  const host = open([filed(1, { folder_id: 'a' }), filed(2, { folder_id: 'b' }), filed(3, {})]);
  useMailbox.setState({ folders: [makeFolder('a', 'Clients'), makeFolder('b', 'Fournisseurs')] });
  openView({ kind: 'bucket', bucket: 'filed' });
  const head = (key: string) =>
    listing().items.find((item): item is GroupHead => !isLine(item) && item.group.key === key)!;

  await settle(() => moveGroup('_folder:b', head('_folder:a')));
  expect(host.sent('set_folder_order')).toEqual([{ ids: ['b', 'a'] }]);
});

test('trashing a mail that has left the list already selects the one that took its place', async () => {
  open([toAnswer(), toAnswer(), toAnswer()]);
  const [, second, third] = listing().lines;
  selectLine(second);
  await settle(() => toggleHandled(second!));
  expect(listing().lines).not.toContain(second);

  await settle(() => trashLines([selectedLine()!]));
  expect(selectedLine()?.lead).toBe(third!.lead);
});

test.each([
  ['from another view of its inbox', () => openView({ kind: 'bucket', bucket: 'check' }), 1],
  ["but not in another account's", () => selectAccount(HOME), 0],
])('an undone trash puts the mail back at once %s', async (_, leave, shown) => {
  const undone = deferred<null>();
  open([toAnswer()], { undo_move: () => undone.promise });
  await settle(() => trashLines(listing().lines));
  await settle(leave);
  await click('Annuler');
  expect(mailbox().rows).toHaveLength(shown);
  await act(async () => undone.resolve(null));
});

test('a multiple selection trashed from two accounts can be taken back one account at a time', async () => {
  const home = makeRow({ account_id: HOME }, sortedAs('meeting'));
  const host = open([toAnswer(), toAnswer(), home]);
  await settle(() => trashLines(listing().lines));
  screen.getByText('2 mails mis à la corbeille.');

  const homeNotice = screen.getByText('1 mail mis à la corbeille.').closest('.pv-toast') as HTMLElement;
  await settle(() => fireEvent.click(within(homeNotice).getByRole('button', { name: 'Annuler' })));
  const mails = [{ message_id: home.email.message_id, uid: home.uid }];
  expect(host.sent('undo_move')).toEqual([{ accountId: HOME, folder: 'Trash', mails, to: null }]);
  expect(screen.getAllByRole('button', { name: 'Annuler' })).toHaveLength(1);
});

test('the undo of a filing takes the mail back from its folder renamed while the notice shows', async () => {
  const clients = {
    path: 'Clients',
    name: 'Clients',
    parent: null,
    delimiter: '/',
    role: null,
    selectable: true,
  } as RemoteFolder;
  const row = toAnswer();
  const host = open([row], {
    file_messages: () => ({ name: 'Clients', path: 'Clients' }),
    rename_server_folder: ({ name }) => [{ ...clients, path: name as string, name: name as string }],
  });
  const fileAndRename = async (name: string) => {
    useMailbox.setState({ serverFolders: { [WORK]: [clients] } });
    await settle(() => fileOnServer(soloConversation(row), { path: 'Clients', name: 'Clients' }));
    await settle(() => renameServerFolder(WORK, clients));
    await settle(() => fireEvent.change(screen.getByRole('textbox', { name: 'Nom' }), { target: { value: name } }));
    await click('Valider');
  };
  await fileAndRename('Work');
  // A folder of that name made after the rename is another one.
  await fileAndRename('Jobs');
  for (const notice of screen.getAllByRole('button', { name: 'Annuler' })) await settle(() => fireEvent.click(notice));

  const mails = [{ message_id: row.email.message_id, uid: row.uid }];
  expect(host.sent('undo_move')).toEqual(
    ['Work', 'Jobs'].map((folder) => ({ accountId: WORK, folder, mails, to: null })),
  );
});

test.each([
  [
    'renamed',
    'Renommer le dossier',
    async () => {
      fireEvent.change(screen.getByRole('textbox', { name: 'Nom' }), { target: { value: 'Fournisseurs' } });
      await click('Valider');
    },
  ],
  ['removed', 'Retirer le dossier', () => click('Retirer le dossier')],
])('a server folder %s from its menu leaves the focus in the folder tree', async (_, item, answer) => {
  const clients = { path: 'Clients', name: 'Clients', parent: null, role: null, selectable: true } as RemoteFolder;
  open([], {
    server_folders: () => [clients],
    refresh_server_folders: () => [clients],
    rename_server_folder: ({ name }) => [{ ...clients, path: name as string, name: name as string }],
    delete_server_folder: () => [],
  });
  useMailbox.setState({ serverFolders: { [WORK]: [clients] } });
  render(
    <>
      <ServerFolderTree accountId={WORK} hiddenRoles={[]} />
      <ContextMenu />
    </>,
  );
  const options = screen.getByRole('button', { name: 'Options de Clients' });
  options.focus();
  await settle(() => fireEvent.click(options));
  await settle(() => fireEvent.click(screen.getByRole('menuitem', { name: item })));
  await answer();

  expect(screen.queryByRole('button', { name: 'Options de Clients' })).toBeNull();
  expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Mes dossiers' }));
});

test('a mail without Message-ID moves without an undo', async () => {
  open([makeRow({ message_id: null }, sortedAs('meeting'))]);
  await settle(() => trashLines(listing().lines));
  screen.getByText(/Mis à la corbeille/);
  expect(screen.queryByRole('button', { name: 'Annuler' })).toBeNull();
});

test('a listing read during a move does not bring the mail back, but a failed move does', async () => {
  const move = deferred<unknown>();
  open([toAnswer()], { trash_messages: () => move.promise });
  await settle(() => trashLines(listing().lines));
  await settle(reloadMail);
  expect(mailbox().rows).toHaveLength(0);

  await settle(() => move.resolve(Promise.reject('serveur injoignable')));
  expect(mailbox()).toMatchObject({ error: 'serveur injoignable', rows: { length: 1 } });
});

test('the last line left of a multiple selection is the one that keys act on', () => {
  open([toAnswer(), toAnswer()]);
  const [first, second] = listing().lines;
  selectLine(first);
  toggleMarked(second!);
  toggleMarked(first!);
  expect(selectedLine()).toBe(second);
});

test.each([toggleMarked, markUpTo])(
  'a multiple selection does not start from a mail that left the list',
  async (mark) => {
    open([toAnswer(), toAnswer(), toAnswer()]);
    selectLine(listing().lines[0]);
    await settle(() => toggleHandled(selectedLine()!));
    mark(listing().lines[1]!);
    expect(mailbox().markedKeys).toEqual([]);
    expect(selectedLine()).toBe(listing().lines[1]);
  },
);

test('reloads asked for during a reload share one more', async () => {
  const host = open([]);
  await settle(() => Array.from({ length: 10 }, reloadMail));
  expect(host.sent('list_messages').filter(({ accountId }) => accountId === WORK)).toHaveLength(2);
});

test('a mail opened in the unread view stays listed until the view changes', async () => {
  open([toAnswer({ seen: false })]);
  openView({ kind: 'unread' });
  const opened = listing().lines[0]!;
  await settle(() => openLine(opened));
  expect(listing().lines).toMatchObject([{ unread: 0 }]);

  // Its answer, already read elsewhere, now leads the conversation that holds it.
  const answer = makeRow(
    { in_reply_to: opened.lead.email.message_id, date: new Date().toISOString() },
    { uid: 90, ...sortedAs('meeting') },
  );
  useMailbox.setState(({ rows }) => ({ rows: [answer, ...rows] }));
  expect(listing().lines).toMatchObject([{ lead: answer, unread: 0 }]);

  openView({ kind: 'unread' });
  expect(listing().lines).toEqual([]);
});

test('each reading of the accounts lets the folders be learnt from, unless a learning is still under way', async () => {
  const learning = deferred<boolean>();
  const host = open([], { list_accounts: () => accounts, learn_filing: () => learning.promise });
  await settle(() => reloadAccounts());
  await settle(() => reloadAccounts());
  expect(host.sent('learn_filing')).toEqual([{ accountId: WORK }, { accountId: HOME }]);

  await settle(() => learning.reject('délai dépassé'));
  await settle(() => reloadAccounts());
  expect(host.sent('learn_filing')).toHaveLength(4);
});

const report = { fetched: 4, by_rules: 1, by_ai: 3, skipped: 0, newly_answered: 0, errors: [], ai_unavailable: null };

test.each([
  ['délai dépassé', { error: `${HOME} : délai dépassé`, expiredIds: [] }],
  ['jeton refusé : reconnecte ce compte', { error: null, expiredIds: [HOME] }],
])('a pass reports on one account when the other fails with "%s"', async (failure, outcome) => {
  open([], { fetch_account: ({ accountId }) => (accountId === WORK ? report : Promise.reject(failure)) });
  await settle(() => runPass('check'));
  expect(mailbox()).toMatchObject({ report, pass: null, ...outcome });
});

test.each([
  ['nothing else', () => undefined, [HOME]],
  ['a sign-in here', () => reconnect(accounts[1]!), []],
  ['a sign-in on the accounts screen', () => reloadAccounts(HOME), []],
  ['another change on the accounts screen', () => reloadAccounts(), [HOME]],
  ['a sign-in of the other account on the accounts screen', () => reloadAccounts(WORK), [HOME]],
])(
  'a check of expired sign-ins offers to sign in again unless a sign-in came before its answer: after %s',
  async (_, signIn, expired) => {
    const check = deferred<null>();
    const host = open([], {
      check_account: () => check.promise,
      list_accounts: () => accounts,
      fetch_account: () => report,
    });
    await settle(() => showError(`${HOME} : jeton refusé : reconnecte ce compte`));
    expect(host.sent('check_account')).toEqual([{ accountId: HOME }]);

    await settle(signIn);
    await settle(() => check.reject('jeton refusé : reconnecte ce compte'));
    expect(mailbox().expiredIds).toEqual(expired);
  },
);

// The pass asks the work account, then the home one; the home one's token is refused.
test.each([
  ['no sign-in', () => undefined, HOME, [HOME]],
  ['a sign-in here while it was asked', () => reconnect(accounts[1]!), HOME, []],
  ['a sign-in on the accounts screen while it was asked', () => reloadAccounts(HOME), HOME, []],
  ['another change on the accounts screen while it was asked', () => reloadAccounts(), HOME, [HOME]],
  ['a sign-in before the pass reached it', () => reconnect(accounts[1]!), WORK, [HOME]],
])(
  'a pass that finds a token refused offers to sign in again unless a sign-in came while it asked that account: %s',
  async (_, signIn, during, expired) => {
    const fetches: Record<string, ReturnType<typeof deferred>> = { [WORK]: deferred(), [HOME]: deferred() };
    const host = open([], {
      fetch_account: ({ accountId }) => fetches[accountId as string]!.promise,
      list_accounts: () => accounts,
    });
    await settle(() => void runPass('check'));
    if (during === HOME) await settle(() => fetches[WORK]!.resolve(report));
    await settle(signIn);
    if (during === WORK) await settle(() => fetches[WORK]!.resolve(report));
    await settle(() => fetches[HOME]!.reject('jeton refusé : reconnecte ce compte'));
    expect(mailbox()).toMatchObject({ pass: null, expiredIds: expired });
    // One pass runs at a time: the sign-in's own pass did not start.
    expect(host.sent('fetch_account').map(({ accountId }) => accountId)).toEqual([WORK, HOME]);
  },
);

test('an inbox still empty after a pass says it is up to date, and offers no first pass again', async () => {
  const nothing = {
    fetched: 0,
    by_rules: 0,
    by_ai: 0,
    skipped: 0,
    newly_answered: 0,
    errors: [],
    ai_unavailable: null,
  };
  open([], { sync_account: () => nothing, triage_account: () => nothing });
  useMailbox.setState({ loaded: true });
  render(<EmptyList />);
  // Sorting what is stored reads nothing from the server.
  await settle(() => runPass('triage'));
  screen.getByRole('button', { name: 'Relever et trier' });
  await click('Relever et trier');
  screen.getByText('Tu es à jour. Les mails qui attendent ta réponse arriveront ici.');
  expect(screen.queryByRole('button', { name: 'Relever et trier' })).toBeNull();
});

test("an empty inbox says its mail is coming while a selected account's passage runs, whoever started it", async () => {
  open([], { fetch_account: () => Promise.reject('hors ligne') });
  useMailbox.setState({ loaded: true, accountId: HOME });
  render(<EmptyList />);
  const progress = (account_id: string, stage: SyncProgress['stage']) =>
    act(() => followProgress({ account_id, stage, done: 0, total: 300 }));
  const firstPass = () => screen.queryByRole('button', { name: 'Relever et trier' });

  progress(WORK, 'inbox');
  expect(firstPass()).not.toBeNull();
  progress(HOME, 'inbox');
  screen.getByText('Relève en cours');
  screen.getByText('Lecture des derniers mails (300)…');
  expect(firstPass()).toBeNull();
  progress(HOME, 'done');
  expect(firstPass()).not.toBeNull();

  // A passage that fails before sorting sends no end of its own: its pass ends it.
  progress(HOME, 'connect');
  await settle(() => runPass('check'));
  expect(firstPass()).not.toBeNull();
});

test('the bins are emptied after confirmation, up to the uid that was counted in its numbering, despite a failing account', async () => {
  const host = open([], {
    bin_status: () => ({ path: 'Trash', count: 2, max_uid: 41, uid_validity: 7 }),
    empty_bin: ({ accountId }) => (accountId === HOME ? 2 : Promise.reject('refusé')),
  });
  await settle(() => emptyBin('trash'));
  expect(host.sent('empty_bin')).toEqual([]);
  // Mail that comes in while the dialog is open is not part of what the user agreed to.
  screen.getByText("Un mail arrivé entre-temps n'est pas touché.");
  await click('Supprimer définitivement');
  // A bin renumbered since could hold that mail under the UIDs counted: the server is told which numbering they are of.
  expect(host.sent('empty_bin').map(({ maxUid, uidValidity }) => [maxUid, uidValidity])).toEqual([
    [41, 7],
    [41, 7],
  ]);
  screen.getByText('2 mails supprimés définitivement.');
  expect(mailbox().error).toBe(`${WORK} : refusé`);
});

test.each([
  ['whose bin was emptied', false, HOME, 41],
  ['that came in while the dialog was open', true, HOME, 42],
  ['whose bin could not be emptied', true, WORK, 41],
])('after emptying the bins, the reader keeps a mail %s: %s', async (_, stays, accountId, uid) => {
  const trash = { path: 'Trash', name: 'Corbeille', role: 'trash', selectable: true } as RemoteFolder;
  const binned = makeRow({ account_id: accountId }, { uid, folder: 'Trash' });
  open([], {
    server_folders: () => [trash],
    refresh_server_folders: () => [trash],
    open_server_folder: (args) => (args.accountId === accountId ? [binned] : []),
    bin_status: () => ({ path: 'Trash', count: 2, max_uid: 41, uid_validity: 7 }),
    empty_bin: (args) => (args.accountId === HOME ? 2 : Promise.reject('refusé')),
  });
  await settle(() => openView({ kind: 'role', role: 'trash' }));
  selectLine(listing().lines[0]);
  expect(selectedLine()?.lead.uid).toBe(uid);
  await settle(() => emptyBin('trash'));
  await click('Supprimer définitivement');
  expect(selectedLine()?.lead.uid).toBe(stays ? uid : undefined);
});

test.each([
  ['answers nothing', () => [], 'Ce dossier est vide'],
  ['cannot be reached', () => Promise.reject('délai dépassé'), "Le serveur n'a pas répondu"],
])('a server folder that %s says so', async (_, answer, shown) => {
  open([], { open_server_folder: answer });
  const folder = { path: 'Clients', name: 'Clients', role: null, selectable: true } as RemoteFolder;
  await settle(() => openView({ kind: 'folder', accountId: WORK, folder }));
  render(<EmptyList />);
  screen.getByText(shown);
});

test('the unread counts of the sidebar and the tiles follow a mail opened, then marked unread again', async () => {
  open([toAnswer({ seen: false }), toAnswer({ seen: false }), toAnswer({ seen: true })]);
  const imap = { host: 'imap.example.org' } as AccountConfig['imap'];
  useMailbox.setState({ accounts: accounts.map((account) => ({ ...account, label: account.id, imap })) });
  const { container } = render(
    <>
      <MailboxSidebar />
      <Tiles />
    </>,
  );
  const counts = () => ({
    sidebar: container.querySelector('.pv-nav-count.is-unseen')?.textContent,
    tiles: [...container.querySelectorAll('.tile-total')].map(({ textContent }) => textContent),
  });
  const before = counts();
  expect(before.sidebar).toBe('2');

  const first = listing().lines.find(({ unread }) => unread > 0)!;
  await settle(() => openLine(first));
  expect(counts().sidebar).toBe('1');
  expect(counts().tiles).not.toEqual(before.tiles);

  await settle(() => toggleSeen(selectedLine()!));
  expect(counts()).toEqual(before);
});

test('a mail opened then marked unread at once is marked on the native side in that order', async () => {
  const opening = deferred<null>();
  const host = open([toAnswer({ seen: false })], { mark_seen: ({ seen }) => (seen ? opening.promise : null) });
  await settle(() => openLine(listing().lines[0]!));
  await settle(() => toggleSeen(selectedLine()!));
  expect(host.sent('mark_seen').map(({ seen }) => seen)).toEqual([true]);

  await settle(() => opening.resolve(null));
  expect(host.sent('mark_seen').map(({ seen }) => seen)).toEqual([true, false]);
  expect(selectedLine()?.unread).toBe(1);
});

test('an account whose mail cannot be read keeps the mail shown before, beside the error', async () => {
  const shown = [toAnswer({ uid: 3 }), makeRow({ account_id: HOME }, { uid: 4 })];
  const reread = makeRow({ account_id: HOME }, { uid: 5 });
  open(shown, {
    list_messages: ({ accountId }) => {
      if (accountId === WORK) throw new Error('disque illisible');
      return [reread];
    },
  });
  await settle(reloadMail);
  expect(mailbox().rows.map(({ email, uid }) => [email.account_id, uid])).toEqual([
    [HOME, 5],
    [WORK, 3],
  ]);
  expect(mailbox().error).toContain('disque illisible');
});
