import { Suspense, useEffect } from 'react';
import { CodeModeInvite } from '../agents/CodeModeInvite';
import { askAbout, useConversation } from '../assistant/conversation';
import { insideHost } from '../bridge';
import { t, useLanguage } from '../i18n';
import { onPageEvent } from '../lib/pageEvents';
import { InboxScreen } from '../mailbox/InboxScreen';
import { ContextMenu, Questions, Toasts } from '../ui';
import { UpdateWatcher } from '../updates/UpdateWatcher';
import { WhatsNew } from '../updates/WhatsNew';
import { relayStoreChanges } from './pageHandlers';
import { Rail } from './Rail';
import { AssistantPanel, OnboardingGuide } from './screens';
import { SettingsView } from './SettingsView';
import { loadShell, useShell } from './state';
import './shell.css';

export function AppShell() {
  const language = useLanguage();
  const { view, guideOpen, accountsChecked } = useShell();
  const assistantOpen = useConversation(({ open }) => open);

  useEffect(() => {
    document.documentElement.lang = language;
  }, [language]);
  useEffect(() => void loadShell(), []);
  useEffect(relayStoreChanges, []);
  useEffect(() => onPageEvent('plivet:ask-assistant', askAbout), []);

  return (
    <div className="shell">
      <Rail />
      <main inert={guideOpen}>
        {!insideHost() && <p className="shell-preview">{t('browser.warning')}</p>}
        {/* Shown before the guide that a start without account opens, the card would be marked seen unread. */}
        {accountsChecked && !guideOpen && <WhatsNew />}
        <div className="shell-views">
          <InboxScreen active={view === 'inbox' && !guideOpen} />
          {!guideOpen && <SettingsView view={view} />}
        </div>
      </main>
      {guideOpen ? (
        <Suspense>
          <OnboardingGuide />
        </Suspense>
      ) : (
        <>
          <Suspense>{assistantOpen && <AssistantPanel />}</Suspense>
          <CodeModeInvite />
          <UpdateWatcher />
        </>
      )}
      <Questions />
      <Toasts />
      <ContextMenu />
    </div>
  );
}
