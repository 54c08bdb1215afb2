import type { AccountConfig, ProviderInfo } from '../records';
import { demoMails } from './mails';
import { HOME, WORK } from './rows';
import { hoursAgo, pause, type Answers } from './support';

function account(email: string, label = email, host = email.split('@')[1]): AccountConfig {
  return {
    id: email.toLowerCase(),
    label,
    email,
    username: email,
    sender_name: 'Camille Verne',
    oauth: null,
    imap: { host: `imap.${host}`, port: 993, security: 'tls' },
    smtp: { host: `smtp.${host}`, port: 465, security: 'tls' },
  };
}

let accounts = [account(WORK, 'Atelier'), { ...account(HOME, 'Perso'), oauth: 'google' } satisfies AccountConfig];
const colors: Record<string, string> = {};
const settings = { gmailFilters: false, provider: 'openrouter_free', fallback: null as string | null };

const accountOf = (id: string) => accounts.find((known) => known.id === id)!;

function add(added: AccountConfig) {
  accounts = [...accounts.filter(({ id }) => id !== added.id), added];
  return added;
}

const providers: ProviderInfo[] = Object.entries({
  openrouter_free: 'OpenRouter (modèles gratuits)',
  openrouter: 'OpenRouter',
  openai: 'OpenAI',
  mistral: 'Mistral',
  mammouth: 'Mammouth AI',
  inception: 'Inception (Mercury)',
  groq: 'Groq',
  local: 'Modèle local',
  anthropic: 'Anthropic',
  gemini: 'Google Gemini',
}).map(([id, label]) => ({
  id,
  label,
  kind: 'open_ai_compatible',
  base_url: 'http://localhost:11434/v1',
  models: ['modele-de-demonstration'],
  requires_key: id !== 'local',
  has_key: id === 'openrouter_free',
}));

export const accountAnswers: Answers = {
  list_accounts: () => accounts,
  accounts_overview: () =>
    accounts.map((known) => ({
      ...known,
      last_sync: hoursAgo(0.2),
      messages: demoMails.filter(({ email }) => email.account_id === known.id).length,
    })),
  discover_account: (email) => ({ account: account(email.trim()), source: 'guess', auth: 'password', help: null }),
  scan_imports: () => [{ source: 'thunderbird', account: account('tresorerie@club-aviron.example') }],
  oauth_providers: () => ['google', 'microsoft'],
  oauth_connect: (oauth, hint) =>
    pause(1500).then(() => add({ ...account(hint ?? `camille@${oauth}.example`), oauth })),
  add_account: (added) => void add(added),
  remove_account: (removed) => void (accounts = accounts.filter(({ id }) => id !== removed)),
  rename_account: (id, label) => void (accountOf(id).label = label || id),
  set_sender_name: (id, name) => void (accountOf(id).sender_name = name),
  set_account_order: (ids) => void (accounts = ids.map(accountOf)),
  account_colors: () => colors,
  set_account_color: (id, color) => void (color ? (colors[id] = color) : delete colors[id]),
  gmail_filters_respected: () => settings.gmailFilters,
  set_gmail_filters_respected: (respected) => void (settings.gmailFilters = respected),

  list_providers: () => providers,
  save_api_key: (id) => void (providers.find((provider) => provider.id === id)!.has_key = true),
  ai_provider: () => settings.provider,
  set_ai_provider: (id) => void (settings.provider = id),
  ai_fallback: () => settings.fallback,
  set_ai_fallback: (id = null) => void (settings.fallback = id),
};
