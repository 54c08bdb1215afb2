import { Bot, CircleHelp, Inbox, Info, Settings } from 'lucide-react';
import { showAssistant, useConversation } from '../assistant/conversation';
import { setLanguage, t, useLanguage } from '../i18n';
import { IconButton } from '../ui';
import { useUpdate } from '../updates/state';
import { openGuide, showView, useShell } from './state';

export function LanguageToggle() {
  const language = useLanguage();
  return (
    <button
      type="button"
      className="pv-icon-button rail-language"
      title={t('nav.otherLanguage')}
      aria-label={t('nav.otherLanguage')}
      onClick={() => setLanguage(language === 'fr' ? 'en' : 'fr')}
    >
      {language}
    </button>
  );
}

export function Rail() {
  const { view, lastTab, guideOpen } = useShell();
  const assistantOpen = useConversation(({ open }) => open);
  const updateKnown = useUpdate((update) => update.info?.available ?? false);
  return (
    <nav className="rail" aria-label={t('nav.main')} inert={guideOpen}>
      <img src="/plivet.svg" alt="Plivet" draggable={false} />
      <IconButton
        icon={Inbox}
        label={t('nav.inbox')}
        aria-current={view === 'inbox'}
        onClick={() => showView('inbox')}
      />
      <IconButton
        icon={Settings}
        label={t('nav.settings')}
        aria-current={view === lastTab}
        onClick={() => showView(lastTab)}
      />
      <IconButton
        icon={Bot}
        label={t('nav.assistant')}
        aria-expanded={assistantOpen}
        onClick={() => showAssistant(!assistantOpen)}
      />
      <span className="pv-grow" />
      <span className="rail-slot">
        <IconButton
          icon={Info}
          label={t('nav.about')}
          aria-current={view === 'about'}
          onClick={() => showView('about')}
        />
        {updateKnown && <span className="rail-dot" role="img" aria-label={t('update.dot')} />}
      </span>
      <IconButton icon={CircleHelp} label={t('nav.guide')} onClick={openGuide} />
      <LanguageToggle />
    </nav>
  );
}
