import { api, type BinRole, type FolderRef, type MailRow } from '../../bridge';
import { t, tCount } from '../../i18n';
import { groupBy } from '../../lib/collections';
import { ignoreFailure } from '../../lib/errors';
import { notify } from '../../ui';
import { removing, restoring, type RowList } from '../edits';
import { reloadReplyDrafts, reloadServerFolders, reloadSuggestions } from '../loading';
import type { Line } from '../model/lines';
import { isInboxRow, placeOf, rowKey } from '../model/mail';
import { folderWithRole } from '../model/serverFolders';
import { receivedRows } from '../model/threads';
import { isRemote, mailbox, roleOf, type MailboxView } from '../state';
import { attempt, reloadEverything } from './attempt';
import { selectPast } from './navigation';
import { runPass } from './passes';
import { followRenames, renamesSoFar } from './serverFolders';

interface Move {
  rows: MailRow[];
  target: FolderRef;
}

/** The rows that move with a line: its received mails that lie in the same folder. */
const rowsOf = (line: Line) => receivedRows(line).filter((row) => row.folder === line.lead.folder);

async function move(
  rows: MailRow[],
  command: (accountId: string, uids: number[], folder?: string) => Promise<FolderRef>,
): Promise<Move[]> {
  selectPast(rows);
  const moves = [...groupBy(rows, placeOf).values()].map(async (together) => {
    const { email, folder } = together[0]!;
    const done = await attempt(removing(together), () =>
      command(
        email.account_id,
        together.map(({ uid }) => uid),
        folder,
      ),
    );
    return done ? [{ rows: together, target: done.answer }] : [];
  });
  const done = (await Promise.all(moves)).flat();
  void reloadServerFolders();
  void reloadReplyDrafts();
  return done;
}

/** A moved mail has a new uid: only its Message-ID can find it again. */
const traceable = (rows: MailRow[]) => rows.filter((row) => row.email.message_id);

function undoOf(moves: Move[]) {
  const undoable = moves
    .map(({ rows, target }) => ({ rows: traceable(rows), target }))
    .filter(({ rows }) => rows.length > 0);
  if (undoable.length === 0) return undefined;
  const { view, accountId } = mailbox();
  const list: RowList = isRemote(view) ? 'remoteRows' : 'rows';
  const since = renamesSoFar();

  return async () => {
    // The inbox's rows stay whichever of its views is open, until another account is chosen; those of a server
    // folder leave with its view.
    const shown = list === 'rows' ? mailbox().accountId === accountId : mailbox().view === view;
    const lists: RowList[] = shown ? [list] : [];
    // All the rows come back at once, and stay back through a listing already under way; the server gets one
    // move after the other.
    let previous: Promise<unknown> = Promise.resolve();
    const undone = undoable.map(({ rows, target }) => {
      const { email, folder } = rows[0]!;
      const mails = rows.map((row) => ({ message_id: row.email.message_id!, uid: row.uid }));
      // A folder renamed while the notice shows is where its mail is taken from, or back to.
      const placed = (path: string) => followRenames(email.account_id, path, since);
      const undo = previous
        .catch(ignoreFailure)
        .then(() => api.undoMove(email.account_id, placed(target.path), mails, folder && placed(folder)));
      previous = undo;
      return attempt(restoring(rows), () => undo, lists);
    });
    await Promise.all(undone);
    await reloadEverything();
  };
}

/** Each account and folder moved gets its notice, so that one of them can be taken back without the others. */
export async function trashLines(lines: Line[]) {
  for (const moved of await move(lines.flatMap(rowsOf), api.trashMessages)) {
    const text = lines.length > 1 ? tCount('bulk.trashed', moved.rows.length) : t('filing.trashed');
    notify(text, { undo: undoOf([moved]) });
  }
}

/** Only inbox mail is filed in a server folder, and only in a folder of its own account. */
export const canFileOnServer = (line: Line | undefined, accountId: string): line is Line =>
  !!line && isInboxRow(line.lead) && line.lead.email.account_id === accountId;

/** Files an inbox line in the server folder at `path`, or in a new one of that name when there is no path. */
export async function fileOnServer(line: Line, { path, name }: { path: string | null; name: string }) {
  if (!isInboxRow(line.lead)) return;
  const moves = await move(rowsOf(line), (accountId, uids) =>
    api.fileMessages(accountId, uids, path, path ? null : name),
  );
  if (!moves[0]) return;
  notify(t('filing.filed', { name: moves[0].target.name }), { undo: undoOf(moves) });
  // The folder may be new, and the senders' mail goes there now.
  void reloadSuggestions();
}

export const suggestionFor = (line: Line, state = mailbox()) => state.suggestions.get(rowKey(line.lead));

/**
 * Whether the folder is the account's bin that the bin commands find by its role. A server may give the role to
 * two folders, and Gmail's search from a bin finds mail all over the account.
 */
export const isBin = (accountId: string, path: string | undefined, role: BinRole) =>
  folderWithRole(mailbox().serverFolders[accountId], role)?.path === path;

/** The bin that holds a row of the view, out of which it can be restored. */
export function binOf(view: MailboxView, row: MailRow): BinRole | null {
  const role = roleOf(view);
  return (role === 'trash' || role === 'junk') && isBin(row.email.account_id, row.folder, role) ? role : null;
}

export async function restoreToInbox({ lead }: Line, role: BinRole) {
  selectPast([lead]);
  if (!(await attempt(removing([lead]), () => api.restoreToInbox(lead.email.account_id, role, [lead.uid])))) return;
  notify(t('bins.restored'));
  await runPass(
    'full',
    (mailbox().accounts ?? []).filter(({ id }) => id === lead.email.account_id),
  );
}
