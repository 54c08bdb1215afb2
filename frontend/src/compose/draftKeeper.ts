import { api, type MailRow } from '../bridge';
import { t } from '../i18n';
import { errorText, ignoreFailure } from '../lib/errors';
import { INBOX, isInboxRow, rowKey } from '../mailbox/model/mail';
import { toFilesIn, type Attachment } from './attachments';
import { blankMail } from './newMail';
import { addAddresses } from './recipients';
import { unsignedDraft } from './signedDraft';

export interface ReplyText {
  body: string;
  /** What the model proposed, and from which brief: sent along so that it can learn from the corrections. */
  aiDraft: string | null;
  instruction: string | null;
  cc: string[];
  bcc: string[];
  replyAll: boolean;
  /** Null leaves it to the account's settings. */
  signature: boolean | null;
}

export const EMPTY_REPLY: ReplyText = {
  body: '',
  aiDraft: null,
  instruction: null,
  cc: [],
  bcc: [],
  replyAll: false,
  signature: null,
};

/** Keeps the reply to one mail while it is being written. */
export interface DraftKeeper {
  restore(): Promise<{ text: ReplyText; hasFiles: boolean } | null>;
  /** Answers whether there was anything new to store. */
  save(text: ReplyText): Promise<boolean>;
  keepFiles(files: Attachment[]): Promise<unknown>;
  discard(): Promise<unknown>;
  /** What the page holds of the reply: never null, empty when nothing is held. */
  held(): PageHeld;
  hold(part: Partial<PageHeld>): void;
}

/**
 * What of a reply only the page can keep, until the reply leaves or is thrown away: the files the user picked,
 * which the page has as contents while the store knows a draft's files by their path alone, and a brief typed for
 * the model but not yet sent to it. Plivet quitting loses them, but for the files of a reply that goes to Drafts
 * then.
 */
export interface PageHeld {
  files: Attachment[];
  brief: string | null;
}

const NOTHING_HELD: PageHeld = { files: [], brief: null };

const pageHeld = new Map<string, PageHeld>();

const copiesOf = ({ cc, bcc }: ReplyText) => JSON.stringify([cc, bcc]);

/** What `save_reply_draft` keeps: the text, blank as none, and the composer's choices, which go with it. */
const draftOf = ({ body, replyAll, signature }: ReplyText) =>
  JSON.stringify([body.trim() ? body : '', replyAll, signature]);

/** Whether a reply holds what the user would lose: its text, or copies given before it. */
const holdsWriting = ({ body, cc, bcc }: ReplyText) => body.trim() !== '' || cc.length > 0 || bcc.length > 0;

const heldOnPage = (row: MailRow) => pageHeld.get(rowKey(row)) ?? NOTHING_HELD;

/**
 * The store keeps the draft by the mail's UID, and the Message-ID tells it which mail that was: a server that
 * numbers the inbox afresh gives the UID to another mail.
 */
function storedDraft(row: MailRow): Omit<DraftKeeper, 'held' | 'hold'> {
  const { uid } = row;
  const accountId = row.email.account_id;
  const messageId = row.email.message_id;
  let storedDraft: string | null = draftOf(EMPTY_REPLY);
  let storedCopies: string | null = copiesOf(EMPTY_REPLY);

  // Copies begin a draft as a text does, so that a reply holding only them keeps them; the draft goes once it
  // holds nothing.
  async function save(text: ReplyText) {
    const body = text.body.trim() ? text.body : '';
    const writes: Promise<null>[] = [];
    const draft = draftOf(text);
    // The choices go with the text, as a draft that holds no text yet would not keep them.
    if (draft !== storedDraft)
      writes.push(
        api.saveReplyDraft(
          accountId,
          uid,
          body,
          text.aiDraft,
          text.instruction,
          messageId,
          text.replyAll,
          text.signature,
        ),
      );
    const copies = copiesOf(text);
    if (copies !== storedCopies) writes.push(api.keepReplyDraftCopies(accountId, uid, text.cc, text.bcc, messageId));
    [storedDraft, storedCopies] = [draft, copies];
    try {
      return (await Promise.all(writes)).length > 0;
    } catch (error) {
      storedDraft = storedCopies = null;
      throw error;
    }
  }

  return {
    save,
    async restore() {
      const [draft, signature] = await Promise.all([
        api.getReplyDraft(accountId, uid),
        api.getSignature(accountId).catch(ignoreFailure),
      ]);
      if (!draft) return null;
      const { ai_draft, instruction, cc, bcc, reply_all, signature: signed } = draft;
      // Only the account's own signature comes off: what follows a separator line of the user's stays theirs.
      const body = signature ? unsignedDraft(draft.body, signature.text) : draft.body;
      // A draft that no composer wrote, or one kept before the choices were, has none.
      const text = {
        body,
        aiDraft: ai_draft,
        instruction,
        cc,
        bcc,
        replyAll: reply_all ?? false,
        signature: signed ?? null,
      };
      [storedDraft, storedCopies] = [draftOf(text), copiesOf(text)];
      return { text, hasFiles: draft.attachments.length > 0 };
    },
    keepFiles: (files) =>
      api.keepReplyDraftAttachments(
        accountId,
        uid,
        files.flatMap(({ path }) => path ?? []),
        messageId,
      ),
    discard: () => api.deleteReplyDraft(accountId, uid, messageId),
  };
}

interface HeldReply {
  row: MailRow;
  text: ReplyText;
  /** Told why the reply could not be kept in Drafts at quit. */
  onKeepFailure(failure: unknown): void;
  /**
   * The text last kept in Drafts, or that the user was told could not be. A quit asked again goes ahead without
   * keeping it anew: the answered mail may have gone from every list, leaving no way to throw the reply away.
   */
  settled?: string;
}

const heldReplies = new Map<string, HeldReply>();

/**
 * The store keeps drafts for the inbox only. A reply to any other mail is held by the page, and goes to Drafts
 * when Plivet quits.
 */
const heldDraft = (row: MailRow, onKeepFailure: HeldReply['onKeepFailure']): Omit<DraftKeeper, 'held' | 'hold'> => {
  const key = rowKey(row);
  return {
    async restore() {
      const held = heldReplies.get(key);
      return held && holdsWriting(held.text) ? { text: held.text, hasFiles: false } : null;
    },
    async save(text) {
      heldReplies.set(key, { ...heldReplies.get(key), row, text, onKeepFailure });
      return false;
    },
    keepFiles: async () => null,
    discard: async () => heldReplies.delete(key),
  };
};

/**
 * Keeps a held reply in the account's Drafts, to whom, under the subject and in the thread with which it would
 * leave. Kept again, it takes the place of its earlier copy, and once it is sent its copy goes.
 */
async function keepInDrafts(held: HeldReply) {
  const { row, text } = held;
  const { files } = heldOnPage(row);
  const written = JSON.stringify([text, files]);
  if ((!holdsWriting(text) && files.length === 0) || held.settled === written) return true;
  held.settled = written;
  const { email, folder, uid } = row;
  try {
    const { to, subject, others } = await api.replyPreview(email.account_id, uid, folder);
    // Merged as the send merges them: each address once, and a hidden copy that is also a copy only as a copy.
    const cc = addAddresses(text.replyAll ? others : [], text.cc.join(' '));
    const bcc = addAddresses(cc, text.bcc.join(' ')).slice(cc.length);
    await api.composeDraft({
      ...blankMail(email.account_id),
      to,
      cc: cc.join(', '),
      bcc: bcc.join(', '),
      subject,
      body: text.body,
      files: toFilesIn(files),
      signature: text.signature,
      answers: { folder: folder ?? INBOX, uid },
    });
    return true;
  } catch (failure) {
    held.onKeepFailure(t('reply.notKept', { subject: email.subject, error: errorText(failure) }));
    return false;
  }
}

/** Keeps in Drafts each reply that only the page holds. Answers whether all were kept. */
export async function keepHeldReplies() {
  const kept = await Promise.all([...heldReplies.values()].map(keepInDrafts));
  return kept.every(Boolean);
}

/** `onKeepFailure` hears why a reply that the store cannot hold was not kept at quit. */
export function draftKeeper(row: MailRow, onKeepFailure: HeldReply['onKeepFailure']): DraftKeeper {
  const key = rowKey(row);
  const keeper = isInboxRow(row) ? storedDraft(row) : heldDraft(row, onKeepFailure);
  return {
    ...keeper,
    held: () => heldOnPage(row),
    hold(part) {
      pageHeld.set(key, { ...heldOnPage(row), ...part });
      // A reply to a mail of another folder that holds only files goes to Drafts at quit too.
      if (!isInboxRow(row) && !heldReplies.has(key)) void keeper.save(EMPTY_REPLY);
    },
    // Thrown away or sent, the reply takes along what the page held of it, even where the store failed to forget
    // its draft: the files would otherwise come back with a reply that has left.
    discard: () => keeper.discard().finally(() => pageHeld.delete(key)),
  };
}
