import type { Preset, ReplyMemoryItem } from '../records';
import { WORK } from './rows';
import { hoursAgo, pause, type Answers } from './support';

const preset = (id: string, name: string, more: Partial<Preset>): Preset => ({
  id,
  name,
  enabled: true,
  description: '',
  conditions: [],
  instructions: '',
  importance: null,
  action: null,
  safety: 'balanced',
  bucket: null,
  category: null,
  folder_id: null,
  ...more,
});

let presets = [
  preset('p1', 'Plans des chantiers', {
    conditions: [
      { type: 'from_domain', value: 'bureau-etudes.example' },
      { type: 'subject_contains', value: 'plan' },
    ],
    folder_id: 'f2',
    bucket: 'check',
  }),
  preset('p2', 'Devis urgents', { conditions: [{ type: 'category', value: 'quote_request' }], importance: 'high' }),
];

const reply = (id: number, sender: string, subject: string, more: Partial<ReplyMemoryItem>): ReplyMemoryItem => ({
  id,
  sender,
  subject,
  category: null,
  instruction: null,
  corrected: false,
  from_ai: false,
  created_at: hoursAgo(id * 20),
  ...more,
});

let memory = [
  reply(1, 'lea@maison-roux.example', 'Devis pour la bibliothèque', {
    from_ai: true,
    corrected: true,
    instruction: 'Propose une visite jeudi.',
  }),
  reply(2, 'paul@scierie.example', 'Livraison du chêne', {}),
];
let toServer = false;

export const ruleAnswers: Answers = {
  list_presets: () => presets.map((known) => ({ ...known, matches: known.enabled ? known.conditions.length : 0 })),
  suggest_preset: () =>
    pause(900).then(() => ({
      preset: preset('', 'Newsletters', { conditions: [{ type: 'category', value: 'newsletter' }], bucket: 'filed' }),
      folder_path: 'Lectures',
      summary: 'Les newsletters iront dans Lectures, avec les mails rangés.',
    })),
  create_preset(draft) {
    presets.push({ ...draft.preset, id: `p${Date.now()}` });
    return presets.at(-1)!;
  },
  save_preset(saved) {
    presets = presets.map((known) => (known.id === saved.id ? saved : known));
    return saved;
  },
  delete_preset: (removed) => void (presets = presets.filter(({ id }) => id !== removed)),
  list_reply_memory: () => memory,
  forget_reply: (forgotten) => void (memory = memory.filter(({ id }) => id !== forgotten)),
  folders_to_server: () => ({ enabled: toServer, pending: [[WORK, 'Chantiers', 3]] }),
  set_folders_to_server: (enabled) => void (toServer = enabled),
};
