import { Suspense } from 'react';
import { t } from '../i18n';
import { NavItem } from '../ui';
import { AboutScreen, SETTINGS_SCREENS } from './screens';
import { showView, type View } from './state';

export function SettingsView({ view }: { view: View }) {
  if (view === 'about')
    return (
      <div className="shell-scroll">
        <Suspense>
          <AboutScreen />
        </Suspense>
      </div>
    );
  const current = SETTINGS_SCREENS.find(({ id }) => id === view);
  if (!current) return null;
  return (
    <div className="settings">
      <nav className="pv-sidebar" aria-label={t('nav.settings')}>
        <h2 className="settings-title">{t('nav.settings')}</h2>
        {SETTINGS_SCREENS.map(({ id, label, icon: Icon }) => (
          <NavItem
            key={id}
            icon={<Icon size={16} />}
            label={t(label)}
            current={id === view}
            onClick={() => showView(id)}
          />
        ))}
      </nav>
      <div key={view} className="shell-scroll">
        <Suspense>
          <current.Screen />
        </Suspense>
      </div>
    </div>
  );
}
