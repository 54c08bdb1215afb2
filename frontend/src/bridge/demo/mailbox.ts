import { hasChoice, withChoice, withSenderRule } from '../../mailbox/model/choices';
import type { FolderRole, LocalFolder, MailRow, Reminder, RemoteFolder, SenderRule } from '../records';
import { demoHtml, demoMails } from './mails';
import { makeFolder, sortedAs } from './rows';
import { emit, pause, type Answers } from './support';

const inFolder = (accountId: string, folder?: string | null) =>
  demoMails.filter((row) => row.email.account_id === accountId && (row.folder ?? 'INBOX') === (folder ?? 'INBOX'));

export const findMail = (accountId: string, uid: number) =>
  demoMails.find((row) => row.email.account_id === accountId && row.uid === uid)!;

const patch = (accountId: string, uids: number[], change: Partial<MailRow>) =>
  uids.forEach((uid) => Object.assign(findMail(accountId, uid), change));

function moveMails(accountId: string, uids: number[], path?: string | null) {
  patch(accountId, uids, { folder: path ?? undefined });
  return { name: path ?? 'INBOX', path: path ?? 'INBOX' };
}

const ROLES: Record<string, FolderRole> = {
  INBOX: 'inbox',
  Drafts: 'drafts',
  Sent: 'sent',
  Archive: 'archive',
  Junk: 'junk',
  Trash: 'trash',
};
let paths = [...Object.keys(ROLES), 'Clients', 'Clients/Librairie Marchand', 'Factures'];

const serverFolders = (accountId: string): RemoteFolder[] =>
  paths.map((path) => ({
    path,
    name: path.split('/').at(-1)!,
    parent: path.split('/').slice(0, -1).join('/') || null,
    delimiter: '/',
    role: ROLES[path] ?? null,
    selectable: true,
    total: inFolder(accountId, path).length,
    unseen: inFolder(accountId, path).filter(({ seen }) => !seen).length,
  }));

function withPaths(accountId: string, next: string[]) {
  paths = [...new Set(next)];
  return serverFolders(accountId);
}

const binPath = (role: FolderRole) => paths.find((path) => ROLES[path] === role)!;

let folders = [
  makeFolder('f1', 'Important', { important: true }),
  makeFolder('f2', 'Chantiers', { color: '#0d9488', description: 'Les plans et le suivi des chantiers.' }),
];
const editFolder = (id: string, change: Partial<LocalFolder>) =>
  void Object.assign(
    folders.find((folder) => folder.id === id)!,
    change,
  );

let reminders: Reminder[] = [];
let senderRules: SenderRule[] = [];

async function pass(account_id: string) {
  const unsorted = inFolder(account_id).filter((row) => !row.classification);
  for (const stage of ['connect', 'sent', 'inbox', 'ai', 'folders']) {
    emit('sync-progress', { account_id, stage, done: 0, total: unsorted.length });
    await pause(500);
  }
  for (const row of unsorted) Object.assign(row, sortedAs('notification'));
  return {
    fetched: inFolder(account_id).length,
    by_rules: 0,
    by_ai: unsorted.length,
    skipped: 0,
    newly_answered: 0,
    errors: [],
    ai_unavailable: null,
  };
}

export const mailboxAnswers: Answers = {
  list_messages: (id) => inFolder(id),
  list_sent: (id) => inFolder(id, 'Sent'),
  cached_server_folder: inFolder,
  open_server_folder: inFolder,
  search_server: (id, folder, query) => ({
    folder: folder ?? 'INBOX',
    rows: inFolder(id, folder).filter(({ email }) =>
      (email.subject + email.body_text).toLowerCase().includes(query.toLowerCase()),
    ),
  }),
  message_content(id, _folder, uid, images) {
    const row = findMail(id, uid);
    const attachments = row.email.has_attachments
      ? [{ part: 0, name: 'document.pdf', mime: 'application/pdf', size: 184_320, runnable: false }]
      : [];
    return { html: demoHtml(row), remote_images: !images && demoHtml(row) !== null, attachments };
  },
  save_attachment: () => 'Téléchargements/document.pdf',

  fetch_account: pass,
  sync_account: pass,
  triage_account: pass,

  mark_seen: (id, _folder, uid, seen) => patch(id, [uid], { seen }),
  mark_seen_many: (id, _folder, uids, seen) => patch(id, uids, { seen }),
  mark_flagged: (id, _folder, uid, flagged) => patch(id, [uid], { flagged }),
  set_star: (id, _folder, uid, starred) => patch(id, [uid], { starred }),
  mark_handled: (id, uid, replied) => patch(id, [uid], { replied }),
  set_mail_choice: (id, uid, choice) => patch(id, [uid], withChoice(findMail(id, uid), choice)),
  list_sender_rules: () => senderRules,
  set_sender_rule(sender, choice) {
    senderRules = [
      ...senderRules.filter((rule) => rule.sender !== sender),
      ...(hasChoice({ choice }) ? [{ sender, ...choice }] : []),
    ];
    for (const row of demoMails)
      if (row.email.from.email === sender) Object.assign(row, withSenderRule(row, choice.bucket));
  },
  list_reminders: () => reminders,
  set_reminder(account_id, uid, at) {
    reminders = [
      ...reminders.filter((reminder) => reminder.uid !== uid),
      ...(at ? [{ account_id, uid, at, sent: false }] : []),
    ];
  },

  suggest_filing: (id) =>
    inFolder(id)
      .filter((row) => row.classification?.category === 'invoice')
      .map(({ uid }) => ({ uid, path: 'Factures', name: 'Factures', reason: 'category' })),
  file_messages: (id, uids, path, create) => moveMails(id, uids, path ?? create),
  file_in_category: (id, _folder, uid, folder_id) =>
    patch(id, [uid], { folder: undefined, folder_id: folder_id ?? null }),
  trash_messages: (id, uids) => moveMails(id, uids, 'Trash'),
  undo_move: (id, _folder, mails, to) =>
    moveMails(
      id,
      mails.map(({ uid }) => uid),
      to,
    ) && mails.length,
  restore_to_inbox: (id, _role, uids) => moveMails(id, uids) && uids.length,
  bin_status: (id, role) => ({
    path: binPath(role),
    count: inFolder(id, binPath(role)).length,
    max_uid: 1000,
    uid_validity: 1,
  }),
  empty_bin: (id, role) => inFolder(id, binPath(role)).map((row) => demoMails.splice(demoMails.indexOf(row), 1)).length,

  server_folders: serverFolders,
  refresh_server_folders: serverFolders,
  create_server_folder: (id, parent, name) => withPaths(id, [...paths, parent ? `${parent}/${name}` : name]),
  rename_server_folder: (id, path, name) =>
    withPaths(
      id,
      paths.map((other) => other.replace(path, path.replace(/[^/]+$/, name))),
    ),
  delete_server_folder: (id, path) =>
    withPaths(
      id,
      paths.filter((other) => !other.startsWith(path)),
    ),

  list_folders: () => folders,
  create_folder(name, parent_id = null, description = null) {
    folders.push(makeFolder(`f${Date.now()}`, name, { parent_id, description }));
    return folders.at(-1)!;
  },
  update_folder: (id, name, parent_id = null) => editFolder(id, { name, parent_id }),
  set_folder_description: (id, description = null) => editFolder(id, { description }),
  set_folder_style: (id, pinned, color = null) => editFolder(id, { pinned, color }),
  delete_folder: (id) => void (folders = folders.filter((folder) => folder.id !== id)),
};
