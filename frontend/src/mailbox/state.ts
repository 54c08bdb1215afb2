import { create } from 'zustand';
import type {
  AccountConfig,
  Bucket,
  FilingSuggestion,
  FolderRole,
  ListedReplyDraft,
  LocalFolder,
  MailRow,
  PassReport,
  Reminder,
  RemoteFolder,
  ScheduledItem,
  SenderRule,
  SyncProgress,
} from '../bridge';
import type { ReplyMode } from '../compose/useReply';
import { folderWithRole } from './model/serverFolders';

export const ALL_ACCOUNTS = '*';

export type SharedRole = Extract<FolderRole, 'drafts' | 'junk' | 'trash'>;

/** Views whose rows come from a server, as opposed to the sorted inbox. */
export type RemoteView =
  | { kind: 'folder'; accountId: string; folder: RemoteFolder }
  | { kind: 'role'; role: SharedRole }
  // A folder belongs to one account; a search without one spans the selected accounts, in the folder of each that
  // has the role when it is made from a role's view.
  | { kind: 'search'; query: string; folder: RemoteFolder | null; accountId: string | null; role?: SharedRole };

export type MailboxView =
  | { kind: 'bucket'; bucket: Bucket }
  | { kind: 'unread'; bucket?: Bucket }
  | { kind: 'replies' }
  | { kind: 'scheduled' }
  | RemoteView;

export const useMailbox = create(() => ({
  /** Null until they are first read. */
  accounts: null as AccountConfig[] | null,
  accountColors: {} as Record<string, string>,
  accountId: ALL_ACCOUNTS,

  /** The inbox and its linked folders, for the selected accounts. */
  rows: [] as MailRow[],
  sent: [] as MailRow[],
  loaded: false,
  remoteRows: [] as MailRow[],
  remoteLoading: false,
  remoteComplete: true,
  /** Some account did not answer for the open view, so an empty list says nothing about the folder. */
  remoteFailed: false,

  folders: [] as LocalFolder[],
  createdFolders: [] as string[],
  serverFolders: {} as Record<string, RemoteFolder[]>,
  senderRules: [] as SenderRule[],
  scheduled: [] as ScheduledItem[],
  /** These three go by row key. */
  replyDrafts: new Map<string, ListedReplyDraft>(),
  reminders: new Map<string, Reminder>(),
  suggestions: new Map<string, FilingSuggestion>(),

  view: { kind: 'bucket', bucket: 'answer' } as MailboxView,
  query: '',
  selectedKey: null as string | null,
  /** Where the selected line stood, for moving on after it has left the list. */
  selectedIndex: 0,
  /** The multiple selection. */
  markedKeys: [] as string[],
  /** Mails opened in this view, which the unread view keeps listing. */
  openedKeys: [] as string[],
  reply: null as { row: MailRow; mode: ReplyMode } | null,

  pass: null as { startedAt: number; progress: SyncProgress } | null,
  /** The latest progress of each account's passage under way, whoever started it. */
  passages: {} as Record<string, SyncProgress>,
  report: null as PassReport | null,
  /** A pass has read the server since start: an empty inbox is then up to date, rather than never read. */
  inboxRead: false,
  error: null as string | null,
  /** Accounts whose sign-in must be redone. */
  expiredIds: [] as string[],
}));

export type MailboxState = ReturnType<typeof useMailbox.getState>;

export const mailbox = useMailbox.getState;

export function selectedAccounts(): AccountConfig[] {
  const { accounts, accountId } = mailbox();
  return (accounts ?? []).filter(({ id }) => accountId === ALL_ACCOUNTS || id === accountId);
}

/** Where a search looks in an account: the folder it was typed in, or the account's folder of its role; none is the inbox. */
export const searchedPath = ({ folder, role }: Extract<MailboxView, { kind: 'search' }>, accountId: string) =>
  folder?.path ?? (role ? folderWithRole(mailbox().serverFolders[accountId], role)?.path : undefined);

export const isRemote = (view: MailboxView): view is RemoteView =>
  view.kind === 'folder' || view.kind === 'role' || view.kind === 'search';

/**
 * The words that narrow the listed mail. The server already matched a search's own words, on more than the page
 * can see of each mail, so they narrow nothing there: only words the user goes on to type do.
 */
export const listFilter = ({ view, query }: Pick<MailboxState, 'view' | 'query'>) =>
  view.kind === 'search' && query.trim() === view.query ? '' : query;

/** The role of the server folder that a view shows. */
export function roleOf(view: MailboxView): FolderRole | null {
  if (view.kind === 'role') return view.role;
  if (view.kind === 'search') return view.folder?.role ?? view.role ?? null;
  return view.kind === 'folder' ? view.folder.role : null;
}
