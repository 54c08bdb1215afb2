import { create } from 'zustand';
import { api } from '../bridge';
import { ignoreFailure } from '../lib/errors';
import { announce } from '../lib/pageEvents';
import { writePreference } from '../lib/preferences';

export type SettingsTab = 'accounts' | 'settings' | 'rules' | 'schedule' | 'messaging' | 'agents';
export type View = 'inbox' | 'about' | SettingsTab;

export const useShell = create(() => ({
  view: 'inbox' as View,
  lastTab: 'accounts' as SettingsTab,
  /** The AI provider that sorts, drafts and chats. */
  providerId: 'openrouter_free',
  guideOpen: false,
  /** Whether the start has looked for an account, and so knows whether the guide opens over the page. */
  accountsChecked: false,
}));

export function showView(view: View) {
  useShell.setState(view === 'inbox' || view === 'about' ? { view } : { view, lastTab: view });
}

export async function chooseProvider(providerId: string) {
  await api.setAiProvider(providerId);
  useShell.setState({ providerId });
}

async function checkOnboarded() {
  const accounts = await api.listAccounts().catch(() => []);
  if (accounts.length > 0) writePreference('plivet.onboarded', '1');
  return accounts.length > 0;
}

export const openGuide = () => useShell.setState({ guideOpen: true });

export function closeGuide() {
  useShell.setState({ guideOpen: false, view: 'inbox' });
  announce('plivet:accounts-changed');
  void checkOnboarded();
}

export async function loadShell() {
  api.aiProvider().then((providerId) => useShell.setState({ providerId }), ignoreFailure);
  const onboarded = await checkOnboarded();
  useShell.setState(onboarded ? { accountsChecked: true } : { accountsChecked: true, guideOpen: true });
}
