import { api, type MailRow } from '../bridge';
import { ignoreFailure } from '../lib/errors';
import { isInboxRow, rowKey } from '../mailbox/model/mail';
import type { Attachment } from './attachments';
import { unsignedDraft } from './signedDraft';

export interface ReplyText {
  body: string;
  /** What the model proposed, and from which brief: sent along so that it can learn from the corrections. */
  aiDraft: string | null;
  instruction: string | null;
  cc: string[];
  bcc: string[];
}

export const EMPTY_REPLY: ReplyText = { body: '', aiDraft: null, instruction: null, cc: [], bcc: [] };

/** Keeps the reply to one mail while it is being written. */
export interface DraftKeeper {
  restore(): Promise<{ text: ReplyText; hasFiles: boolean } | null>;
  /** Answers whether there was anything new to store. */
  save(text: ReplyText): Promise<boolean>;
  keepFiles(files: Attachment[]): Promise<unknown>;
  discard(): Promise<unknown>;
}

const copiesOf = ({ cc, bcc }: ReplyText) => JSON.stringify([cc, bcc]);

function storedDraft(accountId: string, uid: number): DraftKeeper {
  let storedBody: string | null = '';
  let storedCopies: string | null = copiesOf(EMPTY_REPLY);

  async function save(text: ReplyText) {
    const body = text.body.trim() ? text.body : '';
    const writes: Promise<null>[] = [];
    if (body !== storedBody) writes.push(api.saveReplyDraft(accountId, uid, body, text.aiDraft, text.instruction));
    // Copies only stick to a draft that exists, and a blank body deletes it: they go out once there is a body.
    const copies = copiesOf(body ? text : EMPTY_REPLY);
    if (body && copies !== storedCopies) writes.push(api.keepReplyDraftCopies(accountId, uid, text.cc, text.bcc));
    [storedBody, storedCopies] = [body, copies];
    try {
      return (await Promise.all(writes)).length > 0;
    } catch (error) {
      storedBody = storedCopies = null;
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
      const { ai_draft, instruction, cc, bcc } = draft;
      // Only the account's own signature comes off: what follows a separator line of the user's stays theirs.
      const body = signature ? unsignedDraft(draft.body, signature.text) : draft.body;
      const text = { body, aiDraft: ai_draft, instruction, cc, bcc };
      [storedBody, storedCopies] = [text.body, copiesOf(text)];
      return { text, hasFiles: draft.attachments.length > 0 };
    },
    keepFiles: (files) =>
      api.keepReplyDraftAttachments(
        accountId,
        uid,
        files.flatMap(({ path }) => path ?? []),
      ),
    discard: () => api.deleteReplyDraft(accountId, uid),
  };
}

const heldReplies = new Map<string, ReplyText>();

/** The store keeps drafts for the inbox only. A reply to any other mail is held until the window closes. */
const heldDraft = (key: string): DraftKeeper => ({
  restore: async () => (heldReplies.get(key)?.body ? { text: heldReplies.get(key)!, hasFiles: false } : null),
  async save(text) {
    heldReplies.set(key, text);
    return false;
  },
  keepFiles: async () => null,
  discard: async () => heldReplies.delete(key),
});

export const draftKeeper = (row: MailRow) =>
  isInboxRow(row) ? storedDraft(row.email.account_id, row.uid) : heldDraft(rowKey(row));
