import type { Category, EmailMessage, Importance, LocalFolder, MailRow } from '../records';
import { hoursAgo } from './support';

export const WORK = 'camille@atelier-verne.example';
export const HOME = 'camille.verne@courrier.example';

let lastUid = 100;

/** A row with nothing special about it. */
export function makeRow(email: Partial<EmailMessage> = {}, row: Partial<MailRow> = {}): MailRow {
  const uid = row.uid ?? ++lastUid;
  const account_id = email.account_id ?? WORK;
  return {
    uid,
    seen: true,
    classification: null,
    summary: null,
    needs_reply: false,
    model: null,
    signals: [],
    replied: false,
    flagged: false,
    starred: false,
    forced_bucket: null,
    forced_by: null,
    folder_id: null,
    folder_by: null,
    preset: null,
    from_me: false,
    choice: { bucket: null, category: null, folder_id: null },
    ...row,
    email: {
      id: String(uid),
      account_id,
      message_id: `${uid}@demo.example`,
      in_reply_to: null,
      references: [],
      from: { name: null, email: `contact${uid}@demo.example` },
      to: [{ name: 'Camille Verne', email: account_id }],
      cc: [],
      subject: '',
      date: hoursAgo(1),
      headers: [],
      body_text: '',
      has_attachments: false,
      ...email,
    },
  };
}

export const sortedAs = (category: Category, importance: Importance = 'normal'): Partial<MailRow> => ({
  model: 'modele-de-demonstration:free',
  classification: {
    category,
    importance,
    confidence: 0.92,
    source: 'llm',
    action: { type: 'none' },
    reasons: ["L'objet et le texte vont dans ce sens."],
  },
});

export const makeFolder = (id: string, name: string, more: Partial<LocalFolder> = {}): LocalFolder => ({
  id,
  name,
  parent_id: null,
  description: null,
  pinned: false,
  color: null,
  position: null,
  important: false,
  ...more,
});
