// Actions change the rows before the native side has. A listing that was read meanwhile would take
// the change back, so every edit that overlaps a load is applied again to what that load returns.

import type { MailRow } from '../bridge';
import { noteRenewed } from './model/lines';
import { rowKey } from './model/mail';
import { useMailbox } from './state';

export type Edit = (rows: MailRow[]) => MailRow[];

const inFlight = new Set<Edit>();
const runningLoads = new Set<Set<Edit>>();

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

export async function withEdit<T>(edit: Edit, command: () => Promise<T>): Promise<T> {
  useMailbox.setState(({ rows, remoteRows }) => ({ rows: edit(rows), remoteRows: edit(remoteRows) }));
  for (const edits of [inFlight, ...runningLoads]) edits.add(edit);
  try {
    return await command();
  } catch (error) {
    for (const edits of runningLoads) edits.delete(edit);
    throw error;
  } finally {
    inFlight.delete(edit);
  }
}

export async function loadKeepingEdits(load: () => Promise<MailRow[]>): Promise<MailRow[]> {
  const edits = new Set(inFlight);
  runningLoads.add(edits);
  try {
    const loaded = await load();
    return [...edits].reduce((rows, edit) => edit(rows), loaded);
  } finally {
    runningLoads.delete(edits);
  }
}
