import type { LucideIcon } from 'lucide-react';
import type { ComponentType } from 'react';
import type { TextKey } from '../i18n';
import type { SettingsTab } from './state';

interface SettingsScreen {
  id: SettingsTab;
  label: TextKey;
  icon: LucideIcon;
  Screen: ComponentType;
}

/** The tabs of the settings, in order. */
export const SETTINGS_SCREENS: SettingsScreen[] = [];
