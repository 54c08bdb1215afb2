import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { api, type Compose, type EmailMessage, type MailRow } from '../bridge';
import { t } from '../i18n';
import { errorText, ignoreFailure } from '../lib/errors';
import { announce } from '../lib/pageEvents';
import { INBOX } from '../mailbox/model/mail';
import { askChoice, notify, useLatest, useListed, useTask } from '../ui';
import { toFilesIn, useAttachments } from './attachments';
import { formatAddress } from './recipients';
import { isSigned, unsignedDraft } from './signedDraft';
import { useUndoSend } from './useUndoSend';

/** The mail that a new one starts from. */
export interface MailOrigin {
  kind: 'forward' | 'draft';
  row: MailRow;
}

/** Urgent as Plivet marks it, and as other mail programs do. */
const isUrgent = (headers: EmailMessage['headers']) =>
  headers.some(([name, value]) => {
    const header = name.toLowerCase();
    if (header === 'x-priority') return /^[12]\b/.test(value);
    return header === 'importance' && value.toLowerCase() === 'high';
  });

/** A mail with nothing in it yet, signed as the account's setting says. */
export const blankMail = (accountId: string): Compose => ({
  account_id: accountId,
  to: '',
  cc: '',
  bcc: '',
  subject: '',
  body: '',
  files: [],
  paths: [],
  forward: null,
  draft: null,
  signature: null,
  urgent: false,
  answers: null,
});

function initialMail(accountId: string, origin?: MailOrigin): Compose {
  const blank = blankMail(accountId);
  if (!origin) return blank;
  const { email, folder = INBOX, uid } = origin.row;
  if (origin.kind === 'forward') return { ...blank, subject: `Fwd: ${email.subject}`, forward: { folder, uid } };
  return {
    ...blank,
    to: email.to.map(formatAddress).join(', '),
    cc: email.cc.map(formatAddress).join(', '),
    subject: email.subject,
    body: email.body_text,
    draft: { folder, uid },
    signature: isSigned(email.body_text),
    urgent: isUrgent(email.headers),
  };
}

/**
 * A reopened draft that was signed holds its signature under the user's words, while the signature strip shows it
 * too. Once the account's signature is known, the words are shown alone, and the draft counts as signed only if
 * that signature ends them: a "-- " line of the user's own is no signature. Until then a separator line is the
 * best guess.
 */
function useUnsignedDraft(accountId: string | null, body: string, onRead: (unsigned: string) => void) {
  useEffect(() => {
    if (!accountId) return;
    let open = true;
    api
      .getSignature(accountId)
      .then(({ text }) => open && onRead(unsignedDraft(body, text)))
      .catch(ignoreFailure);
    return () => void (open = false);
    // The draft is read once, as it was opened.
  }, [accountId]);
}

/**
 * The listing's record of a draft holds no Bcc, so it is read from the server as the draft reopens: the user sees
 * the blind copies and may take one away, and what the field then holds is what goes. A Bcc that could not be read
 * holds the mail back, since it would leave without it, and is read again when the user tries once more.
 */
function useDraftBcc(
  accountId: string,
  origin: MailOrigin | undefined,
  onRead: (bcc: string) => void,
  onError: (error: string) => void,
) {
  const draft = origin?.kind === 'draft' ? origin.row : null;
  type State = 'read' | 'reading' | { error: string };
  const [state, setState] = useState<State>(draft ? 'reading' : 'read');
  // The state as last rendered, which a keep begun in an earlier render reads: one waiting on the read goes on once
  // the fields hold the Bcc, not as soon as it comes.
  const shown = useRef<State>(state);
  const waiting = useRef<(() => void)[]>([]);
  const open = useRef(true);

  function read() {
    if (!draft) return;
    shown.current = 'reading';
    setState('reading');
    api.draftBcc(accountId, draft.folder ?? INBOX, draft.uid).then(
      (bcc) => {
        if (!open.current) return;
        onRead(bcc.map(formatAddress).join(', '));
        setState('read');
      },
      (failure: unknown) => {
        if (!open.current) return;
        onError(errorText(failure));
        setState({ error: errorText(failure) });
      },
    );
  }

  useEffect(() => {
    open.current = true;
    read();
    return () => {
      open.current = false;
      for (const wake of waiting.current.splice(0)) wake();
    };
    // The draft is read once, as it was opened.
  }, []);

  // As the render commits, before a key that the user presses at the sight of the Bcc is handled.
  useLayoutEffect(() => {
    shown.current = state;
    if (state !== 'reading') for (const wake of waiting.current.splice(0)) wake();
  }, [state]);

  /** Whether the mail may go as its fields show it; if not, says why and reads the Bcc again. */
  function known() {
    const now = shown.current;
    if (typeof now !== 'object') return now === 'read';
    onError(now.error);
    read();
    return false;
  }

  /** The same, once a read under way is done. */
  async function whenKnown() {
    if (shown.current === 'reading' && open.current) await new Promise<void>((wake) => waiting.current.push(wake));
    return known();
  }
  return { reading: state === 'reading', known, whenKnown };
}

/** Each open new mail's way to keep what it holds at quit; answers whether nothing is lost. */
const openMails = new Set<() => Promise<boolean>>();

/** Stores each new mail being written in Drafts, as its dialog's "keep" does. Answers whether all were kept. */
export async function keepOpenMailsNow() {
  const kept = await Promise.all([...openMails].map((keep) => keep()));
  return kept.every(Boolean);
}

export function useNewMail(accountId: string, origin: MailOrigin | undefined, onClose: () => void) {
  const [initial, setInitial] = useState(() => initialMail(accountId, origin));
  const [mail, setMail] = useState(initial);
  useUnsignedDraft(origin?.kind === 'draft' ? accountId : null, initial.body, (body) => {
    const signature = body !== initial.body;
    setInitial((first) => ({ ...first, body, signature }));
    // What the user changed meanwhile stays as they made it.
    setMail((current) => ({
      ...current,
      body: current.body === initial.body ? body : current.body,
      signature: current.signature === initial.signature ? signature : current.signature,
    }));
  });
  const [doing, setDoing] = useState<'send' | 'draft'>('send');
  const { busy, error, run, setError } = useTask();
  const draftBcc = useDraftBcc(
    accountId,
    origin,
    (bcc) => {
      setInitial((first) => ({ ...first, bcc }));
      // Whatever the user typed there meanwhile stays beside it.
      setMail((current) => ({ ...current, bcc: [current.bcc.trim(), bcc].filter(Boolean).join(', ') }));
    },
    setError,
  );
  const attachments = useAttachments(setError);
  const latestMail = useLatest(mail);
  const whole = (files = attachments.files) => ({ ...latestMail.current, files: toFilesIn(files) });

  // Set once the mail has left, gone to Drafts or been thrown away.
  const settled = useRef(false);
  // Whether the send or the keeping in Drafts under way gets there, which a quit waits to hear.
  const finishing = useRef<Promise<boolean> | null>(null);

  /** Runs a command that answers a notice, and closes the dialog once it has worked. */
  function finish(kind: typeof doing, command: () => Promise<string>) {
    setDoing(kind);
    return run(() => {
      const work = command().then((notice) => {
        notify(notice);
        settled.current = true;
        onClose();
        announce('plivet:mailbox-changed');
      });
      finishing.current = work.then(
        () => true,
        () => false,
      );
      return work.finally(() => (finishing.current = null));
    });
  }

  const sendMail = () => finish('send', async () => t('compose.sent', { to: await api.composeSend(whole()) }));
  const undo = useUndoSend(sendMail);
  // A keep asked for as a file or the Bcc is still being read, at a close or a quit, waits for it; asked for again
  // meanwhile, it is the same keep.
  const keeping = useRef<Promise<boolean> | null>(null);
  async function keepInDrafts() {
    // The files last: those the user adds while the Bcc is read go too.
    if (!(await draftBcc.whenKnown())) return false;
    const files = await attachments.whenRead();
    if (!files) return false;
    return finish('draft', async () => t('compose.drafted', { folder: await api.composeDraft(whole(files)) }));
  }
  const saveDraft = () => (keeping.current ??= keepInDrafts().finally(() => (keeping.current = null)));
  const locked = busy || undo.counting;

  /** What the native side would refuse at once, said before the countdown rather than after it. */
  function canLeave() {
    // A mail the user chose to keep in Drafts goes there once the file or Bcc it waits for is read, not out as well.
    if (keeping.current || !draftBcc.known()) return false;
    const addressed = `${mail.to}${mail.cc}${mail.bcc}`.trim() !== '';
    // A forward takes the forwarded mail's subject.
    const titled = mail.forward !== null || mail.subject.trim() !== '';
    setError(!addressed ? t('compose.noRecipient') : !titled ? t('compose.noSubject') : null);
    return addressed && titled;
  }

  // A reopened draft may be sent before its Bcc is read, which it must go with: the send waits for it, and a close
  // meanwhile, which sends at once during the countdown, sends once it is read.
  const [sendWhenRead, setSendWhenRead] = useState<'countdown' | 'at once' | null>(null);
  useEffect(() => {
    if (!sendWhenRead || draftBcc.reading) return;
    setSendWhenRead(null);
    if (sendWhenRead === 'countdown') send();
    else if (!locked && !attachments.pending && canLeave()) void sendMail();
  }, [sendWhenRead, draftBcc.reading]);

  function send() {
    if (keeping.current) return;
    if (draftBcc.reading) setSendWhenRead((asked) => asked ?? 'countdown');
    else if (!locked && !attachments.pending && canLeave()) undo.start();
  }

  async function schedule(sendAt: string) {
    if (!canLeave()) return;
    await finish('send', async () => {
      const notice = await api.scheduleMail(whole(), sendAt);
      if (mail.draft) await api.discardDraft(mail.account_id, mail.draft.folder, mail.draft.uid).catch(ignoreFailure);
      return notice;
    });
  }

  // A reopened draft made urgent or not, signed or not, is changed as much as one whose words are. A blank new mail
  // so marked holds nothing to keep, and Drafts would refuse it for want of a recipient.
  const edited = () =>
    attachments.files.length > 0 ||
    attachments.pending ||
    (mail.draft !== null && (mail.urgent !== initial.urgent || mail.signature !== initial.signature)) ||
    (['to', 'cc', 'bcc', 'subject', 'body'] as const).some((field) => mail[field].trim() !== initial[field].trim());

  async function requestClose() {
    if (undo.counting) return undo.sendNow();
    if (sendWhenRead) return setSendWhenRead('at once');
    if (busy) return;
    if (!edited()) return onClose();
    const answer = await askChoice({
      title: t('compose.discardAsk'),
      text: t('compose.draftHint'),
      options: [
        { value: 'discard', label: t('compose.discard') },
        { value: 'keep', label: t('compose.keep'), variant: 'primary' },
      ],
    });
    // A quit asked while the question was open may have kept the mail in Drafts already, or be keeping it.
    await (keeping.current ?? finishing.current);
    if (settled.current) return;
    if (answer === 'keep') await saveDraft();
    else if (answer === 'discard') {
      settled.current = true;
      onClose();
    }
  }

  /**
   * A mail the user already sent, kept or threw away has nothing left to keep. One on its way, or on its way to
   * Drafts, is waited for: if it did not get there, the quit is called off and the dialog says why.
   */
  async function keepAtQuit() {
    return finishing.current ?? (settled.current || !edited() || saveDraft());
  }
  useListed(openMails, keepAtQuit);

  const change = (part: Partial<Compose>) => setMail((current) => ({ ...current, ...part }));
  return {
    mail,
    change,
    attachments,
    error,
    locked,
    readingBcc: draftBcc.reading,
    running: busy ? doing : null,
    undo,
    send,
    schedule,
    saveDraft,
    requestClose,
  };
}
