import { KeyRound, LifeBuoy } from 'lucide-react';
import { useRef, type KeyboardEvent } from 'react';
import { api, type ProviderInfo } from '../bridge';
import { t } from '../i18n';
import { chooseProvider, useShell } from '../shell/state';
import { Card, Chip, ErrorLine, HUES, Loading, Page, Select, useListed, useLoad, useTask } from '../ui';
import { KeyCard } from './KeyCard';
import {
  fallbackAfterSwitch,
  FREE_PROVIDER,
  inDisplayOrder,
  isUsable,
  providerDescription,
  providerName,
} from './providers';
import './ai.css';

// A key's test may take a while, during which the screen can be left and opened again: the one shown then reads the
// keys once the key is saved.
const catalogues = new Set<() => Promise<void>>();
const readCatalogues = () => Promise.all([...catalogues].map((read) => read()));

const ARROW_STEPS: Record<string, number> = { ArrowDown: 1, ArrowRight: 1, ArrowUp: -1, ArrowLeft: -1 };

function ProviderOption({
  provider,
  checked,
  tabbable,
  onChoose,
}: {
  provider: ProviderInfo;
  checked: boolean;
  /** As in any group of radios, the tab key stops at one of them and the arrows go through the others. */
  tabbable: boolean;
  onChoose: () => void;
}) {
  return (
    <button
      type="button"
      className="provider"
      role="radio"
      aria-checked={checked}
      tabIndex={tabbable ? 0 : -1}
      onClick={onChoose}
    >
      <span className="provider-radio" />
      <span className="pv-grow">
        <span className="pv-row">
          <strong className="pv-ellipsis">{providerName(provider)}</strong>
          {provider.id === FREE_PROVIDER && <Chip color={HUES.green}>{t('ai.tag.free')}</Chip>}
        </span>
        <span className="pv-hint">{providerDescription(provider)}</span>
      </span>
      {provider.has_key && <KeyRound size={14} aria-label={t('settings.keySaved')} />}
    </button>
  );
}

export function AiSettingsScreen() {
  const providerId = useShell((shell) => shell.providerId);
  const catalogue = useLoad(async () => inDisplayOrder(await api.listProviders()), []);
  useListed(catalogues, catalogue.reload);
  const fallback = useLoad(api.aiFallback, []);
  const { error, run } = useTask();

  const providers = catalogue.data ?? [];
  const current = providers.find(({ id }) => id === providerId);
  // A stored fallback that cannot answer now, its key gone, is still shown, so that it can be taken away.
  const backups = providers.filter(
    (provider) => provider.id === fallback.data || (provider !== current && isUsable(provider)),
  );

  // What is chosen while an earlier choice is being saved is saved after it, so that the last choice wins.
  const wanted = useRef<{ provider: string | null; fallback?: string | null }>({ provider: null });
  async function saveWanted() {
    // Until the stored fallback is known, none is written: a switch would replace it with one it never saw.
    let stored = fallback.data;
    async function setFallback(id: string | null) {
      if (id === stored) return;
      await api.setAiFallback(id);
      fallback.setData(id);
      stored = id;
    }
    for (;;) {
      const chosen = wanted.current.fallback;
      if (chosen !== undefined) {
        delete wanted.current.fallback;
        await setFallback(chosen);
        continue;
      }
      const id = wanted.current.provider;
      wanted.current.provider = null;
      const previous = useShell.getState().providerId;
      if (id === null) return;
      if (id === previous) continue;
      if (stored === undefined) {
        stored = await api.aiFallback();
        fallback.setData(stored);
      }
      await chooseProvider(id);
      const before = providers.find((provider) => provider.id === previous);
      await setFallback(fallbackAfterSwitch(stored, before, id));
    }
  }

  function choose(provider: ProviderInfo) {
    wanted.current.provider = provider.id;
    void run(saveWanted);
  }

  function chooseFallback(id: string | null) {
    wanted.current.fallback = id;
    void run(saveWanted);
  }

  function stepThrough(event: KeyboardEvent<HTMLDivElement>) {
    const step = ARROW_STEPS[event.key];
    const radios = [...event.currentTarget.querySelectorAll<HTMLElement>('[role="radio"]')];
    const from = radios.indexOf(event.target as HTMLElement);
    if (!step || from < 0) return;
    event.preventDefault();
    const to = (from + step + radios.length) % radios.length;
    radios[to]!.focus();
    choose(providers[to]!);
  }

  const backupName = (provider: ProviderInfo) =>
    providerName(provider) + (provider.id === FREE_PROVIDER ? ` (${t('ai.tag.free')})` : '');
  return (
    <Page title={t('settings.title')} lead={t('settings.lead')}>
      <ErrorLine error={error ?? catalogue.error ?? fallback.error} />
      {!catalogue.data && !catalogue.error && <Loading />}
      <div className="providers" role="radiogroup" aria-label={t('settings.provider')} onKeyDown={stepThrough}>
        {providers.map((provider, index) => (
          <ProviderOption
            key={provider.id}
            provider={provider}
            checked={provider === current}
            tabbable={current ? provider === current : index === 0}
            onChoose={() => choose(provider)}
          />
        ))}
      </div>
      {current && <KeyCard key={current.id} provider={current} onSaved={readCatalogues} />}
      {catalogue.data && fallback.data !== undefined && (
        <Card
          icon={LifeBuoy}
          title={t('ai.backup.title')}
          lead={t('ai.backup.how')}
          className="ai-backup"
          action={
            <Select
              aria-label={t('ai.backup.title')}
              value={fallback.data ?? ''}
              options={[
                { value: '', label: t('ai.backup.none') },
                ...backups.map((provider) => ({ value: provider.id, label: backupName(provider) })),
              ]}
              onChange={(id) => chooseFallback(id || null)}
            />
          }
        />
      )}
    </Page>
  );
}
