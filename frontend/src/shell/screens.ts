import { AtSign, Sparkles, type LucideIcon } from 'lucide-react';
import type { ComponentType } from 'react';
import { AccountsScreen } from '../accounts/AccountsScreen';
import { AiSettingsScreen } from '../ai/AiSettingsScreen';
import type { TextKey } from '../i18n';
import type { SettingsTab } from './state';

interface SettingsScreen {
  id: SettingsTab;
  label: TextKey;
  icon: LucideIcon;
  Screen: ComponentType;
}

/** The tabs of the settings, in order. */
export const SETTINGS_SCREENS: SettingsScreen[] = [
  { id: 'accounts', label: 'nav.accounts', icon: AtSign, Screen: AccountsScreen },
  { id: 'settings', label: 'nav.ai', icon: Sparkles, Screen: AiSettingsScreen },
];
