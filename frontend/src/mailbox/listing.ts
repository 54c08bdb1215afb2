// What the screen shows, derived from the state. Each step is remembered until its own inputs change,
// so moving the selection or typing in the search field never sorts the mailbox again.

import type { LocalFolder, MailRow } from '../bridge';
import { memoizeLast } from '../lib/collections';
import { useLayout, type Layout } from './layout';
import { isUnsorted } from './model/buckets';
import {
  answerGroups,
  filedGroups,
  flattenGroups,
  isLine,
  makeGroup,
  topicGroups,
  type Arrangement,
  type Group,
} from './model/groups';
import {
  followingSeenMarks,
  sortIntoBuckets,
  UNREAD_BUCKETS,
  withSeenMarks,
  type BucketLines,
  type Line,
} from './model/lines';
import { rowKey } from './model/mail';
import { filterLines } from './model/search';
import { soloConversation } from './model/threads';
import { isRemote, listFilter, mailbox, useMailbox, type MailboxState, type MailboxView } from './state';

const NONE: string[] = [];

// Sorts again only when a change may move mail. Opening a mail marks it seen, which moves none.
const sortedOnce = followingSeenMarks(sortIntoBuckets, withSeenMarks);
export const bucketLines = ({ rows, sent }: MailboxState, layout = useLayout.getState()): BucketLines =>
  sortedOnce(rows, sent, layout.threads);

// Whether a mail is sorted does not depend on its being seen.
const countUnsorted = followingSeenMarks(
  (rows) => rows.filter(isUnsorted).length,
  (count) => count,
);
export const unsortedCount = ({ rows }: MailboxState) => countUnsorted(rows);

const soloLines = memoizeLast((rows: MailRow[]) => rows.map(soloConversation));
const replyRows = memoizeLast((drafts: MailboxState['replyDrafts'], rows: MailRow[]) =>
  [...drafts].map(([key, draft]) => rows.find((row) => row.uid === draft.row.uid && rowKey(row) === key) ?? draft.row),
);

/** The lines of a view that has no groups. */
function flatLines(state: MailboxState): Line[] | null {
  if (isRemote(state.view)) return soloLines(state.remoteRows);
  return state.view.kind === 'replies' ? soloLines(replyRows(state.replyDrafts, state.rows)) : null;
}

const arrangementOf = memoizeLast((order: string[], pins: string[], created: string[]): Arrangement => ({
  order,
  pins,
  created,
}));

const groupsOf = memoizeLast(
  (
    view: MailboxView,
    source: Line[] | BucketLines,
    query: string,
    opened: string[],
    folders: LocalFolder[],
    arrangement: Arrangement,
  ): Group[] => {
    if (Array.isArray(source)) return [makeGroup({ kind: 'untitled' }, filterLines(source, query))];
    if (view.kind === 'unread') {
      // A mail opened here may no longer lead its conversation once a newer one has joined it.
      const wasOpened = new Set(opened);
      const listed = (line: Line) => line.unread > 0 || holdsAny(line, (key) => wasOpened.has(key));
      return (view.bucket ? [view.bucket] : UNREAD_BUCKETS)
        .map((bucket) => makeGroup({ kind: 'bucket', bucket }, filterLines(source[bucket].filter(listed), query)))
        .filter(({ total }) => total > 0);
    }
    if (view.kind !== 'bucket') return [];
    const lines = filterLines(source[view.bucket], query);
    if (view.bucket === 'answer') return answerGroups(lines, Date.now());
    if (view.bucket === 'check') return [makeGroup({ kind: 'untitled' }, lines)];
    if (view.bucket === 'spam') return topicGroups(lines, folders, false);
    return filedGroups(lines, folders, arrangement).filter(({ total }) => total > 0 || !query);
  },
);

const flattened = memoizeLast((groups: Group[], folded: string[]) => {
  const items = flattenGroups(groups, folded);
  return { groups, items, lines: items.filter(isLine) };
});

export function listing(state = mailbox(), layout = useLayout.getState()) {
  const { view } = state;
  const query = listFilter(state);
  const source = flatLines(state) ?? bucketLines(state, layout);
  const arrangement = arrangementOf(layout.groupOrder, layout.groupPins, state.createdFolders);
  const groups = groupsOf(
    view,
    source,
    query,
    view.kind === 'unread' ? state.openedKeys : NONE,
    state.folders,
    arrangement,
  );
  return flattened(groups, query ? NONE : layout.foldedGroups);
}

const linesOfAllBuckets = memoizeLast(({ answer, check, filed, spam }: BucketLines) =>
  answer.concat(check, filed, spam),
);
const allLines = (state: MailboxState, layout: Layout) =>
  flatLines(state) ?? linesOfAllBuckets(bucketLines(state, layout));

const holdsAny = ({ messages }: Line, isWanted: (key: string) => boolean) =>
  messages.some(({ row, mine }) => !mine && isWanted(rowKey(row)));

function placesOf(lines: Line[]) {
  const places = new Map<string, number>();
  lines.forEach(({ messages }, place) => {
    for (const { row, mine } of messages) if (!mine && !places.has(rowKey(row))) places.set(rowKey(row), place);
  });
  return places;
}

// Marking mail seen renews lines but moves none, so a place that still holds the mail is trusted:
// only a miss reads every line again.
let indexed = { lines: [] as Line[], places: new Map<string, number>() };

const findLine = memoizeLast((lines: Line[], key: string) => {
  const heldAt = (place: number | undefined) => {
    const line = place === undefined ? undefined : lines[place];
    return line && holdsAny(line, (own) => own === key) ? line : undefined;
  };
  const known = heldAt(indexed.places.get(key));
  if (known || indexed.lines === lines) return known;
  indexed = { lines, places: placesOf(lines) };
  return heldAt(indexed.places.get(key));
});

/** The line that holds the mail of this key, even when the list does not show it at the moment. */
export const lineOf = (key: string | null, state = mailbox(), layout = useLayout.getState()) =>
  key === null ? undefined : findLine(allLines(state, layout), key);

export const selectedLine = (state = mailbox(), layout = useLayout.getState()) =>
  lineOf(state.selectedKey, state, layout);

export function markedLines() {
  const marked = new Set(mailbox().markedKeys);
  return allLines(mailbox(), useLayout.getState()).filter((line) => holdsAny(line, (key) => marked.has(key)));
}

/** The leads of the listed lines that hold a marked mail, which a reload may have renewed or taken away. */
export function listedMarks(state = mailbox(), layout = useLayout.getState()) {
  const marked = new Set(state.markedKeys);
  return listing(state, layout)
    .lines.filter((line) => holdsAny(line, (key) => marked.has(key)))
    .map(({ lead }) => rowKey(lead));
}

/** Subscribes to one of the derivations above. */
export function useDerived<T>(derive: (state: MailboxState, layout: Layout) => T): T {
  const layout = useLayout();
  return useMailbox((state) => derive(state, layout));
}
