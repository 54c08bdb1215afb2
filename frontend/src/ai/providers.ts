import type { ProviderInfo } from '../bridge';
import { t } from '../i18n';
import { sortedBy } from '../lib/collections';

/** The providers in display order, each with the page where its keys are made. */
const KEY_PAGES = {
  openrouter_free: 'https://openrouter.ai/keys',
  anthropic: 'https://console.anthropic.com/settings/keys',
  openai: 'https://platform.openai.com/api-keys',
  gemini: 'https://aistudio.google.com/apikey',
  mistral: 'https://console.mistral.ai/api-keys',
  openrouter: 'https://openrouter.ai/keys',
  groq: 'https://console.groq.com/keys',
  mammouth: 'https://mammouth.ai',
  inception: 'https://platform.inceptionlabs.ai',
  local: null,
};

const ORDER = Object.keys(KEY_PAGES);
const isKnown = (id: string): id is keyof typeof KEY_PAGES => ORDER.includes(id);

export const FREE_PROVIDER = 'openrouter_free';

export const inDisplayOrder = (providers: ProviderInfo[]) =>
  sortedBy(providers, ({ id }) => (isKnown(id) ? ORDER.indexOf(id) : ORDER.length));

/** Brand names need no translation; the local model's label is a French phrase. */
export function providerName({ id, label }: ProviderInfo) {
  if (id === FREE_PROVIDER) return 'OpenRouter';
  if (id === 'local') return t('ai.name.local');
  return label.replace(/\s*\([^)]*\)$/, '');
}
export const providerDescription = ({ id }: ProviderInfo) => (isKnown(id) ? t(`ai.desc.${id}`) : '');
export const keyPage = ({ id }: ProviderInfo) => (isKnown(id) ? KEY_PAGES[id] : null);
export const isUsable = ({ has_key, requires_key }: ProviderInfo) => has_key || !requires_key;

/** The fallback after a switch of provider: the one that worked until now takes the place if it is free. */
export function fallbackAfterSwitch(fallback: string | null, previous: ProviderInfo | undefined, nextId: string) {
  if (fallback && fallback !== nextId) return fallback;
  return previous && isUsable(previous) ? previous.id : null;
}
