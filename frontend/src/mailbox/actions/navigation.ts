import { api, type MailRow } from '../../bridge';
import type { ReplyMode } from '../../compose/useReply';
import { toggled } from '../../lib/collections';
import { showError, withdrawReconnection } from '../failures';
import { setLayout, useLayout } from '../layout';
import { lineOf, listedMarks, listing, selectedLine } from '../listing';
import { learnFiling, reloadMail } from '../loading';
import { bucketOf } from '../model/buckets';
import { flattenGroups, type Group } from '../model/groups';
import type { Line } from '../model/lines';
import { inboxKey, rowKey } from '../model/mail';
import { reloadRemoteView } from '../remoteViews';
import { ALL_ACCOUNTS, isRemote, mailbox, useMailbox, type MailboxState, type MailboxView } from '../state';
import { markSeen, unseenRows } from './marks';

const HOME: MailboxView = { kind: 'bucket', bucket: 'answer' };

/** What the search field holds in a view: a server search shows its words, which the user may go on from. */
function queryIn(view: MailboxView) {
  if (view.kind === 'search') return view.query;
  const staysInInbox = view.kind === 'bucket' || view.kind === 'unread';
  return staysInInbox && !isRemote(mailbox().view) ? mailbox().query : '';
}

export function openView(view: MailboxView) {
  const query = queryIn(view);
  useMailbox.setState({
    view,
    query,
    remoteRows: [],
    selectedKey: null,
    selectedIndex: 0,
    markedKeys: [],
    openedKeys: [],
    reply: null,
  });
  void reloadRemoteView();
}

export const openSortedInbox = () => openView(HOME);

export function selectAccount(accountId: string) {
  const { view, accountId: previous } = mailbox();
  if (accountId !== previous) useMailbox.setState({ accountId, rows: [], sent: [], loaded: false });
  openView(view.kind === 'bucket' || view.kind === 'unread' ? view : HOME);
  return reloadMail();
}

/** Reads the accounts again after a change, which may be the sign-in of `signedIn` on another screen. */
export async function reloadAccounts(signedIn?: string) {
  if (signedIn) withdrawReconnection({ id: signedIn });
  try {
    const [accounts, accountColors] = await Promise.all([api.listAccounts(), api.accountColors()]);
    const { accountId } = mailbox();
    const fallback = accounts.length === 1 ? accounts[0]!.id : ALL_ACCOUNTS;
    const stillThere = accountId === fallback || accounts.some(({ id }) => id === accountId);
    useMailbox.setState({ accounts, accountColors });
    await (stillThere ? reloadMail() : selectAccount(fallback));
    learnFiling();
  } catch (error) {
    useMailbox.setState(({ accounts }) => ({ accounts: accounts ?? [] }));
    showError(error);
  }
}

export const setQuery = (query: string) => useMailbox.setState({ query, markedKeys: [] });

/** Searches the server where the view lies: its folder, the folder of its role in each account, else the inbox. */
export function searchServer() {
  const { view, query } = mailbox();
  const { folder, accountId } =
    view.kind === 'folder' || view.kind === 'search' ? view : { folder: null, accountId: null };
  const role = view.kind === 'role' || view.kind === 'search' ? view.role : undefined;
  if (query.trim()) openView({ kind: 'search', query: query.trim(), folder, accountId, role });
}

// Lines are told apart by key: a component may hold one from before the last edit.
const placeInList = (line: Line) => listing().lines.indexOf(lineOf(rowKey(line.lead)) ?? line);

/** Shows the line in the reader without marking it. */
export function selectLine(line: Line | undefined) {
  const key = line ? rowKey(line.lead) : null;
  const { reply, openedKeys } = mailbox();
  useMailbox.setState({
    selectedKey: key,
    selectedIndex: Math.max(0, line ? placeInList(line) : 0),
    markedKeys: [],
    openedKeys: key && line?.unread ? [...openedKeys, key] : openedKeys,
    reply: reply && rowKey(reply.row) === key ? reply : null,
  });
}

export function openLine(line: Line) {
  selectLine(line);
  void markSeen(unseenRows([line]), true);
}

export function openNeighbour(step: 1 | -1) {
  const { lines } = listing();
  const selected = selectedLine();
  const index = selected ? lines.indexOf(selected) : -1;
  // Once the selected line has left the list, the one below it stands at its place.
  const formerIndex = Math.min(mailbox().selectedIndex - (step < 0 ? 1 : 0), lines.length - 1);
  const next = lines[index >= 0 ? index + step : Math.max(0, formerIndex)];
  if (next) openLine(next);
}

/**
 * Called before rows leave the list: if the reader shows one, it opens the line below, else above, which is then
 * read as if the user had opened it.
 */
export function selectPast(leaving: MailRow[]) {
  const keys = new Set(leaving.map(rowKey));
  const stays = (line: Line) => !keys.has(rowKey(line.lead));
  const selected = selectedLine();
  useMailbox.setState({ markedKeys: [] });
  if (!selected || stays(selected)) return;
  const { lines } = listing();
  const index = lines.indexOf(selected);
  // A line that has left the list already, such as one marked handled, left the one below it at its place.
  const [above, below] = index >= 0 ? [index, index + 1] : [mailbox().selectedIndex, mailbox().selectedIndex];
  const next = lines.slice(below).find(stays) ?? lines.slice(0, above).findLast(stays);
  if (next) openLine(next);
  else selectLine(undefined);
}

/** The selected line, unless it has left the list: a multiple selection holds nothing out of sight. */
function listedSelection() {
  const selected = selectedLine();
  return selected && listing().lines.includes(selected) ? selected : undefined;
}

/** A lone marked line becomes the selected one, so that keys act on the line that stands out. */
function mark(keys: string[]) {
  if (keys.length > 1) useMailbox.setState({ markedKeys: keys });
  else selectLine(lineOf(keys[0] ?? null));
}

export function toggleMarked(line: Line) {
  const { markedKeys } = mailbox();
  const start = listedSelection();
  mark(toggled(markedKeys.length === 0 && start ? [rowKey(start.lead)] : markedKeys, rowKey(line.lead)));
}

export function markUpTo(line: Line) {
  const start = listedSelection() ?? lineOf(mailbox().markedKeys[0] ?? null) ?? line;
  const ends = [start, line].map(placeInList).filter((place) => place >= 0);
  const lines = listing().lines.slice(Math.min(...ends), Math.max(...ends) + 1);
  mark(lines.map(({ lead }) => rowKey(lead)));
}

export const clearMarked = () => useMailbox.setState({ markedKeys: [] });

/** Calls `follow` whenever the rows that the lines are made of change. */
function onRowsChanged(follow: (state: MailboxState) => void) {
  useMailbox.subscribe((state, previous) => {
    const { rows, sent, remoteRows } = previous;
    if (state.rows !== rows || state.sent !== sent || state.remoteRows !== remoteRows) follow(state);
  });
}

/**
 * Keeps the multiple selection on the lines in sight. A reload may take a marked mail out of the view, or give a
 * marked conversation a newer mail: the marks would then count, and act on, mail that the list no longer shows marked.
 */
export const keepMarksInSight = () =>
  onRowsChanged((state) => {
    const { markedKeys } = state;
    if (markedKeys.length === 0) return;
    const listed = listedMarks(state);
    if (listed.length === markedKeys.length && listed.every((key) => markedKeys.includes(key))) return;
    if (listed.length > 1) useMailbox.setState({ markedKeys: listed });
    // The lone line left becomes the selected one, as when the user unmarks the others, but a reply stays open.
    else if (listed.length === 1 && !state.reply) selectLine(lineOf(listed[0]!));
    else clearMarked();
  });

/** Keeps the place of the selected line up to date as reloads add mail above it, for when it leaves the list. */
export const keepSelectedPlace = () =>
  onRowsChanged((state) => {
    const selected = selectedLine(state);
    const place = selected ? listing(state).lines.indexOf(selected) : -1;
    if (place >= 0 && place !== state.selectedIndex) useMailbox.setState({ selectedIndex: place });
  });

export function startReply(line: Line, mode: ReplyMode) {
  openLine(line);
  useMailbox.setState({ reply: { row: line.lead, mode } });
}

function unfoldAround(line: Line) {
  const holds = (group: Group) => flattenGroups([group], []).includes(line);
  const path = (groups: Group[]): string[] =>
    groups.filter(holds).flatMap((group) => [group.key, ...path(group.children)]);
  const around = path(listing().groups);
  setLayout(
    'foldedGroups',
    useLayout.getState().foldedGroups.filter((key) => !around.includes(key)),
  );
}

/** Shows the mail that a notification points at. */
export async function openMail(accountId: string, uid: number) {
  if (mailbox().accounts === null) await reloadAccounts();
  await selectAccount(mailbox().accountId === ALL_ACCOUNTS ? ALL_ACCOUNTS : accountId);
  const line = lineOf(inboxKey(accountId, uid));
  if (!line) return;
  setQuery('');
  openView({ kind: 'bucket', bucket: bucketOf(line.lead) });
  unfoldAround(line);
  openLine(line);
}
