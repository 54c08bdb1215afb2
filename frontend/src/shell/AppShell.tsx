import { useEffect } from 'react';
import { insideHost } from '../bridge';
import { t, useLanguage } from '../i18n';
import { InboxScreen } from '../mailbox/InboxScreen';
import { ContextMenu, Questions, Toasts } from '../ui';
import { UpdateWatcher } from '../updates/UpdateWatcher';
import { relayStoreChanges } from './pageHandlers';
import { Rail } from './Rail';
import { SettingsView } from './SettingsView';
import { loadShell, useShell } from './state';
import './shell.css';

export function AppShell() {
  const language = useLanguage();
  const { view, guideOpen } = useShell();

  useEffect(() => {
    document.documentElement.lang = language;
  }, [language]);
  useEffect(() => void loadShell(), []);
  useEffect(relayStoreChanges, []);

  return (
    <div className="shell">
      <Rail />
      <main>
        {!insideHost() && <p className="shell-preview">{t('browser.warning')}</p>}
        <div className="shell-views">
          <InboxScreen active={view === 'inbox' && !guideOpen} />
          <SettingsView view={view} />
        </div>
      </main>
      {!guideOpen && <UpdateWatcher />}
      <Questions />
      <Toasts />
      <ContextMenu />
    </div>
  );
}
