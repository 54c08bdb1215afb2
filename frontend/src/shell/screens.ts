import { AtSign, Clock, ListFilter, Plug, Send, Sparkles, type LucideIcon } from 'lucide-react';
import type { ComponentType } from 'react';
import type { TextKey } from '../i18n';
import { onDemand } from '../ui';
import type { SettingsTab } from './state';

export const AboutScreen = onDemand('AboutScreen', () => import('../about/AboutScreen'));
export const AssistantPanel = onDemand('AssistantPanel', () => import('../assistant/AssistantPanel'));
export const OnboardingGuide = onDemand('OnboardingGuide', () => import('../guide/OnboardingGuide'));

interface SettingsScreen {
  id: SettingsTab;
  label: TextKey;
  icon: LucideIcon;
  Screen: ComponentType;
}

/** The tabs of the settings, in order. */
export const SETTINGS_SCREENS: SettingsScreen[] = [
  {
    id: 'accounts',
    label: 'nav.accounts',
    icon: AtSign,
    Screen: onDemand('AccountsScreen', () => import('../accounts/AccountsScreen')),
  },
  {
    id: 'settings',
    label: 'nav.ai',
    icon: Sparkles,
    Screen: onDemand('AiSettingsScreen', () => import('../ai/AiSettingsScreen')),
  },
  {
    id: 'rules',
    label: 'nav.rules',
    icon: ListFilter,
    Screen: onDemand('RulesScreen', () => import('../rules/RulesScreen')),
  },
  {
    id: 'schedule',
    label: 'nav.schedule',
    icon: Clock,
    Screen: onDemand('AssistantScreen', () => import('../schedule/AssistantScreen')),
  },
  {
    id: 'messaging',
    label: 'nav.messaging',
    icon: Send,
    Screen: onDemand('MessagingScreen', () => import('../messaging/MessagingScreen')),
  },
  {
    id: 'agents',
    label: 'nav.agents',
    icon: Plug,
    Screen: onDemand('AgentsScreen', () => import('../agents/AgentsScreen')),
  },
];
