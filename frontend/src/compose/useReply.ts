import { useEffect, useRef, useState } from 'react';
import { api, type MailRow } from '../bridge';
import { t } from '../i18n';
import { errorText, ignoreFailure } from '../lib/errors';
import { rowKey } from '../mailbox/model/mail';
import { useShell } from '../shell/state';
import { useDebounced, useLatest, useListed, useLoad, useOnUnmount, useTask } from '../ui';
import { toFilesIn, useAttachments, type Attachment } from './attachments';
import { draftKeeper, EMPTY_REPLY, keepHeldReplies, type ReplyText } from './draftKeeper';
import { addAddresses } from './recipients';
import { useUndoSend } from './useUndoSend';

const AUTOSAVE_MS = 1000;

/** What each copy field holds that the user has not confirmed yet. */
interface TypedCopies {
  cc: string;
  bcc: string;
}

/** Whether a save takes what is still being typed in the copy fields. */
type SaveTaking = 'typed too' | 'confirmed';

/** Draft with the model at once, ask for a brief first, or write by hand. */
export type ReplyMode = 'ai' | 'instruct' | 'manual';

export interface ReplyEvents {
  onClose(): void;
  onSent(notice: string): void;
  onDraftChanged(): void;
  /** A failure that came after the composer was closed. */
  onLateFailure(error: unknown): void;
}

// A draft stays stored until its send is over: a composer opened meanwhile would offer to send it a second time.
const sendsInFlight = new Map<string, Promise<unknown>>();

/** Each open composer's way to store its text at once, rather than when the user pauses; answers whether it was. */
const openReplies = new Set<() => Promise<boolean>>();

/** Stores what each open reply holds, as a quit would otherwise lose what was typed since the last pause. */
export async function saveRepliesNow() {
  const saved = await Promise.all([...openReplies].map((saveNow) => saveNow()));
  return saved.every(Boolean);
}

/**
 * Puts in Drafts, as the process ends, the replies that the store cannot hold, once those on their way have left
 * or failed. Answers whether all were kept.
 */
export async function keepHeldRepliesNow() {
  await Promise.allSettled(sendsInFlight.values());
  return keepHeldReplies();
}

const withTyped = (text: ReplyText, typed: TypedCopies): ReplyText => ({
  ...text,
  cc: addAddresses(text.cc, typed.cc),
  bcc: addAddresses(text.bcc, typed.bcc),
});

export function useReply(row: MailRow, mode: ReplyMode, events: ReplyEvents) {
  const { uid, folder } = row;
  const accountId = row.email.account_id;
  // The store answers the mail that has this Message-ID, wherever a server that numbers the inbox afresh puts it.
  const messageId = row.email.message_id;
  const [keeper] = useState(() => draftKeeper(row, (failure) => latestFail.current(failure)));
  const [text, setText] = useState(EMPTY_REPLY);
  // Held here rather than in the fields, so that a reply sent, scheduled or kept counts what is typed there as
  // confirmed: a field that goes away fires no blur that would confirm it.
  const [typed, setTyped] = useState<TypedCopies>({ cc: '', bcc: '' });
  const [ready, setReady] = useState(false);
  const [typedBrief, setTypedBrief] = useState(() => keeper.held().brief);
  const [error, setError] = useState<string | null>(null);
  // What of the stored draft could not be read: the composer then writes nothing over the draft, and sends nothing
  // without its files. Opened again, it reads them again.
  const [unread, setUnread] = useState<{ part: 'draft' | 'files'; error: string } | null>(null);
  const attachments = useAttachments(setError);
  const preview = useLoad(() => api.replyPreview(accountId, uid, folder), []);
  const drafting = useTask();
  const sending = useTask();
  const latestText = useLatest(text);
  const latestTyped = useLatest(typed);
  // A reply is settled once it is on its way or thrown away: saving it then would bring its draft back.
  const life = useRef({ edited: false, closed: false, settled: false, unread: false });

  function change(part: Partial<ReplyText>) {
    life.current.edited = true;
    setText((current) => ({ ...current, ...part }));
  }

  function type(part: Partial<TypedCopies>) {
    life.current.edited = true;
    setTyped((current) => ({ ...current, ...part }));
  }

  const fail = (failure: unknown) =>
    life.current.closed ? events.onLateFailure(failure) : setError(errorText(failure));
  const latestFail = useLatest(fail);
  // What the last failed save said, what it took and how many saves had begun by then: one begun since that works
  // and took as much has stored what was refused, and takes the text away.
  const saveFailure = useRef<{ error: string; taking: SaveTaking; begun: number } | null>(null);
  const savesBegun = useRef(0);

  /**
   * Answers whether what was written is safe. Only a close, a quit or a send takes what is still being typed in
   * the copy fields: an autosave that lands meanwhile would report « paul@ » as an invalid address.
   */
  async function save(taking: SaveTaking = 'typed too') {
    if (!life.current.edited || life.current.settled || life.current.unread) return true;
    const text = latestText.current;
    const begun = ++savesBegun.current;
    try {
      if (await keeper.save(taking === 'confirmed' ? text : withTyped(text, latestTyped.current)))
        events.onDraftChanged();
      const failed = saveFailure.current;
      if (failed && begun > failed.begun && (taking === 'typed too' || failed.taking === 'confirmed')) {
        saveFailure.current = null;
        setError((shown) => (shown === failed.error ? null : shown));
      }
      return true;
    } catch (failure) {
      saveFailure.current = { error: errorText(failure), taking, begun: savesBegun.current };
      fail(failure);
      return false;
    }
  }

  function draft(brief: string) {
    const instruction = brief.trim() || null;
    setError(null);
    return drafting.run(async () => {
      const body = await api
        .draftReply(accountId, uid, useShell.getState().providerId, instruction, folder, messageId)
        .catch(fail);
      if (typeof body === 'string') change({ body, aiDraft: body, instruction });
    });
  }

  async function open() {
    await sendsInFlight.get(rowKey(row));
    const unreadAs = (part: 'draft' | 'files') => (failure: unknown) => {
      life.current.unread ||= part === 'draft';
      setUnread({ part, error: errorText(failure) });
      throw failure;
    };
    // Those the user picked come back even when the stored ones do not read, lest they be forgotten: the reply is
    // not sent then anyway.
    const { files: picked } = keeper.held();
    attachments.setFiles(picked);
    const saved = await keeper.restore().catch(unreadAs('draft'));
    if (saved) setText(saved.text);
    if (saved?.hasFiles)
      attachments.setFiles([...(await api.replyDraftFiles(accountId, uid).catch(unreadAs('files'))), ...picked]);
    // A draft kept for its files or copies has no text for the model to leave alone. A brief that the user left
    // typed is shown in its field, and so is what the model is asked.
    if (!saved?.text.body.trim() && mode === 'ai' && !life.current.closed) void draft(typedBrief ?? '');
  }

  const message = () =>
    [
      accountId,
      uid,
      text.body,
      text.aiDraft,
      text.instruction,
      text.replyAll,
      toFilesIn(attachments.files),
      folder,
      text.signature,
    ] as const;

  /** The text is saved first, so that a failure loses nothing. Answers whether the reply left. */
  async function deliver(command: () => Promise<string>) {
    setError(null);
    void save();
    let delivered = false;
    await sending.run(async () => {
      life.current.settled = true;
      const delivery = command().then(
        async (notice) => {
          delivered = true;
          await keeper.discard().catch(ignoreFailure);
          events.onSent(notice);
        },
        (failure) => {
          life.current.settled = false;
          fail(failure);
        },
      );
      sendsInFlight.set(rowKey(row), delivery);
      await delivery;
      sendsInFlight.delete(rowKey(row));
    });
    return delivered;
  }

  const recipient = preview.data?.to ?? row.email.from.email;
  const { cc, bcc } = withTyped(text, typed);
  const schedule = (sendAt: string) => deliver(() => api.scheduleReply(...message(), sendAt, cc, bcc, messageId));

  useEffect(
    () =>
      void open()
        .catch(fail)
        .finally(() => setReady(true)),
    [],
  );
  useEffect(() => {
    if (ready) keeper.hold({ files: attachments.files.filter((file) => !file.path) });
  }, [ready, attachments.files]);
  useDebounced(() => save('confirmed'), AUTOSAVE_MS, [text.body]);
  useListed(openReplies, save);
  useEffect(() => void save('confirmed'), [text.cc, text.bcc, text.replyAll, text.signature]);
  useOnUnmount(() => {
    life.current.closed = true;
    void save();
  });
  const undo = useUndoSend(() =>
    deliver(() => api.sendReply(...message(), cc, bcc, messageId).then(() => t('reply.sent', { to: recipient }))),
  );

  async function discard() {
    life.current.settled = true;
    events.onClose();
    await keeper.discard().then(events.onDraftChanged, events.onLateFailure);
  }

  function typeBrief(brief: string) {
    setTypedBrief(brief);
    keeper.hold({ brief });
  }

  function keepFiles(files: Attachment[]) {
    if (attachments.files.some((file) => file.path && !files.includes(file))) keeper.keepFiles(files).catch(fail);
    attachments.setFiles(files);
  }

  const preparing = !ready || drafting.busy;
  const locked = preparing || sending.busy || undo.counting || unread?.part === 'draft';
  return {
    text,
    change,
    typed,
    type,
    replyAll: text.replyAll,
    setReplyAll: (replyAll: boolean) => change({ replyAll }),
    signature: text.signature,
    setSignature: (signature: boolean) => change({ signature }),
    typedBrief,
    typeBrief,
    attachments,
    keepFiles,
    recipient,
    others: preview.data?.others ?? [],
    error: error ?? unread?.error ?? preview.error,
    preparing,
    locked,
    drafting: drafting.busy,
    sending: sending.busy,
    sendable: !locked && !unread && !attachments.pending && text.body.trim() !== '',
    draft,
    undo,
    schedule,
    discard,
  };
}
