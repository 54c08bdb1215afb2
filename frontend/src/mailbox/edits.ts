// Actions change the rows before the native side has. A listing that was read meanwhile would take
// the change back, so every edit that overlaps a load is applied again to what that load returns.

import type { MailRow } from '../bridge';
import { noteRenewed } from './model/lines';
import { newestFirst, placeOf, rowKey } from './model/mail';
import { useMailbox } from './state';

export type Edit = (rows: MailRow[]) => MailRow[];

/** The inbox's rows, or those of the server folder or search that is open. */
export type RowList = 'rows' | 'remoteRows';
const BOTH_LISTS: readonly RowList[] = ['rows', 'remoteRows'];

/** Each edit whose command has not answered yet, with the lists it changes. */
const inFlight = new Map<Edit, readonly RowList[]>();
const runningLoads = new Set<{ list: RowList; edits: Set<Edit> }>();

export function changing(targets: MailRow[], change: (row: MailRow) => MailRow): Edit {
  const keys = new Set(targets.map(rowKey));
  // Numbers are compared faster than keys are made.
  const uids = new Set(targets.map(({ uid }) => uid));
  return (rows) => {
    const renewed = new Map<MailRow, MailRow>();
    const changed = rows.map((row) => {
      if (!uids.has(row.uid) || !keys.has(rowKey(row))) return row;
      const fresh = change(row);
      renewed.set(row, fresh);
      return fresh;
    });
    noteRenewed(rows, changed, renewed);
    return changed;
  };
}

export function removing(targets: MailRow[]): Edit {
  const keys = new Set(targets.map(rowKey));
  return (rows) => rows.filter((row) => !keys.has(rowKey(row)));
}

// A mail moved back gets a new uid from the server: a listing read after the move knows it by that one.
const placedMail = (row: MailRow) => `${placeOf(row)}\n${row.email.message_id}`;

/** Puts the rows back in their place, unless the list already has their mails there by Message-ID. */
export function restoring(targets: MailRow[]): Edit {
  const remove = removing(targets);
  return (rows) => {
    const others = remove(rows);
    const present = new Set(others.map(placedMail));
    const missing = targets.filter((row) => !present.has(placedMail(row)));
    return missing.length > 0 ? [...others, ...missing].sort(newestFirst) : others;
  };
}

export async function withEdit<T>(edit: Edit, command: () => Promise<T>, lists = BOTH_LISTS): Promise<T> {
  useMailbox.setState((state) => Object.fromEntries(lists.map((list) => [list, edit(state[list])])));
  inFlight.set(edit, lists);
  for (const { list, edits } of runningLoads) if (lists.includes(list)) edits.add(edit);
  try {
    return await command();
  } catch (error) {
    for (const { edits } of runningLoads) edits.delete(edit);
    throw error;
  } finally {
    inFlight.delete(edit);
  }
}

/** Loads the rows of one list, with the edits made to that list since the load began applied to them. */
export async function loadKeepingEdits(list: RowList, load: () => Promise<MailRow[]>): Promise<MailRow[]> {
  const edits = [...inFlight].filter(([, lists]) => lists.includes(list)).map(([edit]) => edit);
  const running = { list, edits: new Set(edits) };
  runningLoads.add(running);
  try {
    const loaded = await load();
    return [...running.edits].reduce((rows, edit) => edit(rows), loaded);
  } finally {
    runningLoads.delete(running);
  }
}
