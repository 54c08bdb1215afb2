import type { ComponentType } from 'react';
import { AccountsScreen } from '../accounts/AccountsScreen';
import { GOOGLE_LOGO, MICROSOFT_LOGO } from '../accounts/brands';
import { AgentsScreen } from '../agents/AgentsScreen';
import { AiSettingsScreen } from '../ai/AiSettingsScreen';
import { isUsable } from '../ai/providers';
import { api, type OAuthProvider } from '../bridge';
import { MessagingScreen } from '../messaging/MessagingScreen';
import type { Brand } from '../ui';
import { BRANDS } from '../ui/brands';

export type SetupId = 'mail' | 'ai' | 'messaging' | 'agents';
export type StepId = 'welcome' | SetupId | 'done';
export type Progress = Partial<Record<SetupId, boolean>>;

/** A brand that the step works with, and the sign-in it stands for, which a build may lack. */
export type StepBrand = Brand & { signIn?: OAuthProvider };

export interface SetupStep {
  id: SetupId;
  required: boolean;
  brands: StepBrand[];
  comingBrands?: Brand[];
  Screen: ComponentType;
}

const { antigravity, chatgpt, claude, codex, cursor, gemini, m365copilot, mistral, openrouter, telegram, vscode } =
  BRANDS;

export const SETUP_STEPS: SetupStep[] = [
  {
    id: 'mail',
    required: true,
    brands: [
      { name: 'Google', logo: GOOGLE_LOGO, signIn: 'google' },
      { name: 'Microsoft', logo: MICROSOFT_LOGO, signIn: 'microsoft' },
    ],
    Screen: AccountsScreen,
  },
  { id: 'ai', required: true, brands: [openrouter, claude, gemini, mistral], Screen: AiSettingsScreen },
  { id: 'messaging', required: false, brands: [telegram], Screen: MessagingScreen },
  {
    id: 'agents',
    required: false,
    brands: [claude, codex, cursor, antigravity, gemini, vscode],
    comingBrands: [chatgpt, m365copilot],
    Screen: AgentsScreen,
  },
];

export const STEP_ORDER: StepId[] = ['welcome', ...SETUP_STEPS.map(({ id }) => id), 'done'];

export const missingSteps = (progress: Progress) => SETUP_STEPS.filter(({ id, required }) => required && !progress[id]);

/** Which steps are done. One that cannot be read counts as not done. */
export async function onboardingProgress(providerId: string): Promise<Progress> {
  const [mail, ai, messaging, agents] = await Promise.all(
    [
      api.listAccounts().then((accounts) => accounts.length > 0),
      api.listProviders().then((providers) => providers.some((known) => known.id === providerId && isUsable(known))),
      api.assistantStatus().then(({ settings }) => !!settings.telegram_chat),
      api.agentsStatus().then(({ clients }) => clients.some(({ connected }) => connected)),
    ].map((done) => done.catch(() => false)),
  );
  return { mail, ai, messaging, agents };
}
