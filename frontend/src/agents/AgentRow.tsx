import { Copy, Unplug } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { api, type AgentClient } from '../bridge';
import { t } from '../i18n';
import {
  askConfirm,
  Banner,
  BrandMark,
  Button,
  copyText,
  DoneChip,
  ErrorLine,
  IconButton,
  notify,
  useFocusKeeper,
  useTask,
  type Brand,
} from '../ui';
import { BRANDS } from '../ui/brands';

/**
 * It takes Plivet as an extension that the user installs, which names no program that a test could read: its test
 * starts Plivet's own server, so it runs only when the user asks.
 */
const DESKTOP_CHAT = 'claude_desktop';

const BRAND_OF: Record<string, Brand> = {
  ...BRANDS,
  claude_code: BRANDS.claudeCode,
  claude_desktop: BRANDS.claude,
  vibe: BRANDS.mistral,
};

export function AgentRow({ client, onChanged }: { client: AgentClient; onChanged: () => Promise<void> }) {
  const { id, name, connected, detected, prompt } = client;
  const action = useTask();
  const test = useTask();
  const [tools, setTools] = useState<number | null>(null);
  const [installing, setInstalling] = useState(false);

  function runTest() {
    setTools(null);
    void test.run(async () => setTools(await api.agentTest(id)));
  }

  // The agent may also have connected itself, from the prompt.
  const wasConnected = useRef(connected);
  useEffect(() => {
    if (connected && !wasConnected.current) {
      notify(t('agents.nowConnected', { name }));
      if (id !== DESKTOP_CHAT) runTest();
    }
    wasConnected.current = connected;
  }, [connected]);

  // Connecting and disconnecting swap the row's buttons, and each of them may be busy for a while, which takes the
  // focus away: the row keeps it, rather than the page, so that Tab goes on from there.
  const { element: row, keepFocus } = useFocusKeeper<HTMLLIElement>();

  async function connect() {
    await api.agentConnect(id).then(onChanged);
    setInstalling(id === DESKTOP_CHAT);
    keepFocus();
  }

  async function disconnect() {
    const label = t('agents.disconnect');
    if (await askConfirm({ title: label, text: t('agents.disconnectConfirm', { name }), confirm: label })) {
      await action.run(() => api.agentDisconnect(id).then(onChanged));
      keepFocus();
    }
  }

  const copyPrompt = (text: string) => copyText(text, () => notify(t('agents.promptCopied', { name })));

  return (
    <li ref={row} aria-label={name} tabIndex={-1}>
      <div className="pv-row">
        <BrandMark brand={BRAND_OF[id] ?? { name }} />
        <div className="pv-grow">
          <h3>{name}</h3>
          {!connected && <p className="pv-hint">{t(detected ? 'agents.detected' : 'agents.notFound')}</p>}
        </div>
        {connected ? (
          <>
            <DoneChip label={t('agents.connected')} />
            <Button small busy={test.busy} onClick={runTest}>
              {t('agents.test')}
            </Button>
            <IconButton icon={Unplug} label={t('agents.disconnect')} disabled={action.busy} onClick={disconnect} />
          </>
        ) : (
          <>
            {prompt && (
              <Button
                small
                variant="quiet"
                icon={Copy}
                title={t('agents.promptHint')}
                onClick={() => copyPrompt(prompt)}
              >
                {t('agents.copyPrompt')}
              </Button>
            )}
            <Button
              small
              variant={detected ? 'primary' : 'secondary'}
              busy={action.busy}
              onClick={() => action.run(connect)}
            >
              {t('agents.connect')}
            </Button>
          </>
        )}
      </div>
      <ErrorLine error={action.error ?? (connected ? test.error : null)} />
      {connected && tools !== null && <Banner tone="success">{t('agents.testOk', { name, n: tools })}</Banner>}
      {!connected && installing && <Banner>{t('agents.claudeExtension')}</Banner>}
    </li>
  );
}
