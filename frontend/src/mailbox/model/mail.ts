import type { Address, EmailMessage, MailRow } from '../../bridge';
import { memoizeEach, sameJson } from '../../lib/collections';

export const INBOX = 'INBOX';

export const inboxKey = (accountId: string, uid: number) => `${accountId}:${uid}`;

const keyOf = ({ email, folder, uid }: MailRow) =>
  folder ? `${email.account_id}:${folder}:${uid}` : inboxKey(email.account_id, uid);

export const rowKey = memoizeEach(keyOf);

/**
 * Choices, handled marks, reminders, reply drafts and `file_messages` name a mail by its inbox uid alone.
 * Sent for a row of another folder, they would land on whichever inbox mail has the same number.
 */
export const isInboxRow = (row: MailRow) => row.folder === undefined;

/** Rows that share this can be named in one command. */
export const placeOf = (row: MailRow) => `${row.email.account_id}\n${row.folder ?? INBOX}`;

const timeOfEmail = memoizeEach((email: EmailMessage) => Date.parse(email.date) || 0);
export const timeOf = (row: MailRow) => timeOfEmail(row.email);
export const newestFirst = (a: MailRow, b: MailRow) => timeOf(b) - timeOf(a);

/** At signs, and the characters that only look like one. */
const AT_SIGN = /[@\uFF20\uFE6B]/;
const WORD_SEPARATOR = /[\s<>()[\]"',;:]+/u;

/** Whether a display name holds an address, other than the sender's own, that it could pass for. */
function namesAnotherAddress(name: string, own: string): boolean {
  return name.split(WORD_SEPARATOR).some((word) => {
    const at = word.search(AT_SIGN);
    return at > 0 && at < word.length - 1 && word.replace(AT_SIGN, '@').toLowerCase() !== own.toLowerCase();
  });
}

/** The name, or the address where the name is blank or holds an address of its own, as the native side shows it. */
export function displayName(address: Address): string {
  const name = address.name?.trim();
  return name && !namesAnotherAddress(name, address.email) ? name : address.email;
}
export const senderOf = (row: MailRow) => row.email.from.email.toLowerCase();

/** The body without the "[cid:…]" markers that stand for its pictures. */
export const readableText = (email: EmailMessage) => email.body_text.replace(/\[cid:[^\]]*\]/g, '');

/**
 * The fresh rows, made of the known objects wherever nothing has changed. What was worked out or drawn from
 * those stays valid, and their fresh copies are short-lived garbage.
 */
export function reusingKnownRows(fresh: MailRow[], known: MailRow[]): MailRow[] {
  const byKey = new Map(known.map((row) => [rowKey(row), row]));
  const rows = fresh.map((row) => {
    const old = byKey.get(keyOf(row));
    if (!old || !sameJson(old.email, row.email)) return row;
    const renewed = { ...row, email: old.email };
    return sameJson(old, renewed) ? old : renewed;
  });
  return rows.length === known.length && rows.every((row, i) => row === known[i]) ? known : rows;
}
