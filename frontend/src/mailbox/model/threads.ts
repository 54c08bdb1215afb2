import type { EmailMessage, MailRow } from '../../bridge';
import { groupBy, memoizeEach, memoizeLast } from '../../lib/collections';
import { DAY } from '../../lib/dates';
import { timeOf } from './mail';

export interface Message {
  row: MailRow;
  mine: boolean;
}

export interface Conversation {
  /** The newest received mail. */
  lead: MailRow;
  /** Oldest first. */
  messages: Message[];
  /** Of the newest message. */
  time: number;
  unread: number;
}

const LINK_WINDOW = 45 * DAY;
const REPLY_PREFIXES = /^(?:\s*(?:re|ré|aw|sv|fwd?|tr|wg)\s*(?:\[\d+\]\s*)?:)+/i;

/** An order or invoice number, as opposed to a word, a small number or a year. */
const isReference = (token: string) =>
  [...token].length >= 5 && /\d/.test(token) && (/\p{L}/u.test(token) || token.replace(/\D/g, '').length >= 5);

const readSubject = memoizeEach(({ subject }: EmailMessage) => {
  // « Ré: » may come with its accent written as a mark after the « e ».
  const composed = subject.normalize('NFC');
  const topic = composed.replace(REPLY_PREFIXES, '').trim().toLowerCase().replace(/\s+/g, ' ');
  // A subject this short says too little to link two mails by.
  return { prefixed: REPLY_PREFIXES.test(composed), topic, linkable: [...topic].length >= 4 };
});

const referencesOf = memoizeEach(({ subject }: EmailMessage) =>
  subject
    .split(/[^\p{L}\p{N}_-]+/u)
    .map((piece) => piece.replace(/^[-_]+|[-_]+$/g, '').toLowerCase())
    .filter(isReference),
);

/** A message in a union-find forest. */
interface Member extends Message {
  position: number;
  time: number;
  parent: Member | null;
}

function rootOf(member: Member): Member {
  while (member.parent) {
    member.parent = member.parent.parent ?? member.parent;
    member = member.parent;
  }
  return member;
}

function join(a: Member, b: Member) {
  const [rootA, rootB] = [rootOf(a), rootOf(b)];
  if (rootA !== rootB) rootA.parent = rootB;
}

function joinRecent(member: Member, earlier: Member[]) {
  for (const other of earlier) if (member.time - other.time < LINK_WINDOW) join(member, other);
}

function linkByMessageId(members: Member[]) {
  const holders = new Map<string, Member>();
  for (const member of members) {
    const { message_id, in_reply_to, references } = member.row.email;
    for (const id of [message_id, in_reply_to, ...references]) {
      if (!id) continue;
      const holder = holders.get(id);
      if (holder) join(member, holder);
      else holders.set(id, member);
    }
  }
}

// Two plain mails of one subject (a monthly statement) stay apart: one of a pair must be a reply, or mine.
// Everything before the latest reply that is still in reach is already joined to it, so one pass is enough.
function linkBySubject(members: Member[]) {
  const topics = new Map<string, { reply: Member[]; since: Member[] }>();
  for (const member of members) {
    const { topic, prefixed, linkable } = readSubject(member.row.email);
    if (!linkable) continue;
    const seen = topics.get(topic) ?? { reply: [], since: [] };
    joinRecent(member, seen.reply);
    if (prefixed || member.mine) {
      joinRecent(member, seen.since);
      topics.set(topic, { reply: [member], since: [] });
    } else {
      seen.since.push(member);
      topics.set(topic, seen);
    }
  }
}

function linkByReference(members: Member[]) {
  const sentByToken = new Map<string, Member[]>();
  for (const member of members) {
    for (const token of referencesOf(member.row.email)) {
      const sent = sentByToken.get(token) ?? [];
      if (member.mine) sentByToken.set(token, [...sent, member]);
      else joinRecent(member, sent);
    }
  }
}

const counterpartOf = ({ row, mine }: Message) => (mine ? row.email.to[0] : row.email.from)?.email.toLowerCase();

function linkAccount(members: Member[]) {
  linkByMessageId(members);
  for (const [counterpart, exchanged] of groupBy(members, counterpartOf)) {
    if (!counterpart || exchanged.length === 1) continue;
    linkBySubject(exchanged);
    if (exchanged.some(({ mine }) => mine)) linkByReference(exchanged);
  }
}

export const receivedRows = ({ messages }: Pick<Conversation, 'messages'>) =>
  messages.filter(({ mine }) => !mine).map(({ row }) => row);

export const soloConversation = (row: MailRow): Conversation => ({
  lead: row,
  messages: [{ row, mine: false }],
  time: timeOf(row),
  unread: row.seen ? 0 : 1,
});

interface Thread {
  /** Where its mails stand among the rows, in date order. */
  positions: number[];
  /** Used again for as long as none of its rows changes. */
  latest?: Conversation;
}

/** The threads that hold a received mail, newest first. */
function findThreads(rows: MailRow[], receivedCount: number): Thread[] {
  const members = rows
    .map((row, position): Member => ({
      row,
      position,
      mine: position >= receivedCount,
      time: timeOf(row),
      parent: null,
    }))
    // Dates count whole seconds: within one, a server numbers its mails in the order they arrived.
    .sort((a, b) => a.time - b.time || Number(a.mine) - Number(b.mine) || a.row.uid - b.row.uid);
  for (const ofAccount of groupBy(members, ({ row }) => row.email.account_id).values()) linkAccount(ofAccount);

  return [...groupBy(members, rootOf).values()]
    .filter((thread) => thread.some(({ mine }) => !mine))
    .sort((a, b) => b.at(-1)!.time - a.at(-1)!.time)
    .map((thread) => ({ positions: thread.map(({ position }) => position) }));
}

// Marking or sorting a mail makes a new row around the same message, which cannot change the threads.
const threadsOf = memoizeLast(
  findThreads,
  ([rows, count], [lastRows, lastCount]) =>
    count === lastCount &&
    rows.length === lastRows.length &&
    rows.every(({ email }, i) => email === lastRows[i]!.email),
);

function toConversation(messages: Message[]): Conversation {
  const theirs = receivedRows({ messages });
  const unread = theirs.filter((row) => !row.seen).length;
  return { lead: theirs.at(-1)!, messages, time: timeOf(messages.at(-1)!.row), unread };
}

/** The conversations that hold a received mail, the one with the newest message first. */
export function groupThreads(received: MailRow[], sent: MailRow[]): Conversation[] {
  const rows = received.concat(sent);
  return threadsOf(rows, received.length).map((thread) => {
    const { positions, latest } = thread;
    if (latest?.messages.every(({ row }, i) => row === rows[positions[i]!])) return latest;
    const messages = positions.map((position) => ({ row: rows[position]!, mine: position >= received.length }));
    return (thread.latest = toConversation(messages));
  });
}
