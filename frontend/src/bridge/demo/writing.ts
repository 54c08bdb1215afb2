import type { ReplyDraft, ScheduledItem, SignatureSettings } from '../records';
import { findMail } from './mailbox';
import { demoMails } from './mails';
import { WORK } from './rows';
import { emit, hoursAgo, pause, type Answers } from './support';

const drafts = new Map<number, ReplyDraft>();
let scheduled: ScheduledItem[] = [];

/** A rough stand-in for the native sanitiser. */
function previewSignature(html: string) {
  const { body } = new DOMParser().parseFromString(html, 'text/html');
  body
    .querySelectorAll('script, iframe, frame, object, embed, form, input, button, style, link, meta')
    .forEach((element) => element.remove());
  for (const element of body.querySelectorAll('*')) {
    for (const { name, value } of [...element.attributes])
      if (/^on/i.test(name) || /^\s*javascript:/i.test(value)) element.removeAttribute(name);
  }
  const safeHtml = body.innerHTML;
  body.querySelectorAll('div, p, br, tr, li, hr').forEach((block) => block.before('\n'));
  for (const link of body.querySelectorAll('a')) {
    const address = (link.getAttribute('href') ?? '').replace(/^(mailto:|tel:|https?:\/\/)/, '');
    if (!link.textContent?.includes(address)) link.append(` (${address})`);
  }
  return { html: safeHtml, text: (body.textContent ?? '').replace(/\n+/g, '\n').trim() };
}

const signatures: Record<string, SignatureSettings> = {
  [WORK]: {
    ...previewSignature('<div><b>Camille Verne</b></div><div style="color:#5b6577">Ébéniste · Atelier Verne</div>'),
    new_mail: true,
    replies: true,
  },
};

function schedule(item: Omit<ScheduledItem, 'id' | 'folder' | 'error' | 'given_up'>) {
  scheduled.push({ id: Date.now(), folder: null, error: null, given_up: false, ...item });
  emit('scheduled-changed');
  return `Programmé : « ${item.subject} » à ${item.recipients}.`;
}

function unschedule(removed: number) {
  scheduled = scheduled.filter(({ id }) => id !== removed);
  emit('scheduled-changed');
}

export const writingAnswers: Answers = {
  known_contacts: () => [...new Map(demoMails.map(({ email }) => [email.from.email, email.from])).values()],
  get_signature: (id) => signatures[id] ?? { html: '', text: '', new_mail: true, replies: true },
  set_signature: (id, html, new_mail, replies) => (signatures[id] = { ...previewSignature(html), new_mail, replies }),
  preview_signature: previewSignature,

  reply_preview(id, uid) {
    const { from, subject, cc } = findMail(id, uid).email;
    return { to: from.email, subject: `Re: ${subject}`, others: cc.map(({ email }) => email) };
  },
  draft_reply: () =>
    pause(900).then(
      () =>
        "Bonjour,\n\nMerci pour votre message. Je m'en occupe et je reviens vers vous d'ici ce soir.\n\nBien cordialement,",
    ),
  get_reply_draft: (_id, uid) => drafts.get(uid) ?? null,
  save_reply_draft(
    account_id,
    uid,
    body,
    ai_draft = null,
    instruction = null,
    _messageId = null,
    reply_all = null,
    signature = null,
  ) {
    if (!body) drafts.delete(uid);
    else
      drafts.set(uid, {
        cc: [],
        bcc: [],
        ...drafts.get(uid),
        account_id,
        uid,
        body,
        ai_draft,
        instruction,
        attachments: [],
        updated_at: hoursAgo(0),
        reply_all,
        signature,
      });
  },
  keep_reply_draft_copies: (_id, uid, cc, bcc) => void Object.assign(drafts.get(uid) ?? {}, { cc, bcc }),
  delete_reply_draft: (_id, uid) => void drafts.delete(uid),
  reply_draft_files: () => [],
  list_reply_drafts: () =>
    [...drafts.values()].map((draft) => ({ ...draft, row: findMail(draft.account_id, draft.uid) })),
  send_reply: (id, uid) => void (findMail(id, uid).replied = true),
  compose_send: ({ to }) => to,
  compose_draft: () => 'Brouillons',
  draft_bcc: () => [],

  list_scheduled: () => scheduled,
  schedule_mail: ({ account_id, to, subject, body }, send_at) =>
    schedule({ kind: 'mail', account_id, send_at, recipients: to, subject, preview: body, uid: null }),
  schedule_reply(account_id, uid, preview, _ai, _brief, _all, _files, _folder, _signature, send_at) {
    const { from, subject } = findMail(account_id, uid).email;
    return schedule({ kind: 'reply', account_id, send_at, recipients: from.email, subject, preview, uid });
  },
  cancel_scheduled: unschedule,
  send_scheduled_now: unschedule,
};
