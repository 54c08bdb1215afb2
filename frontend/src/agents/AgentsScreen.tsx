import { Braces, MessageSquareText, Plug, Send, Wrench } from 'lucide-react';
import { api, type AgentClient } from '../bridge';
import { t } from '../i18n';
import { sortedBy } from '../lib/collections';
import {
  BrandMark,
  Bullets,
  Card,
  Chip,
  CopyBlock,
  ErrorLine,
  Page,
  SwitchCard,
  useInterval,
  useLoad,
  useTask,
} from '../ui';
import { BRANDS } from '../ui/brands';
import { AgentRow } from './AgentRow';
import { CodeModeSetup } from './CodeModeSetup';

const STATUS_MS = 4000;
const COMING = ['chatgpt', 'm365copilot'] as const;

const inDisplayOrder = (clients: AgentClient[]) =>
  sortedBy(clients, ({ id, detected }) => (id === 'claude_code' ? 0 : detected ? 1 : 2));

function SendCard({ allowed, onChanged }: { allowed: boolean; onChanged: () => Promise<void> }) {
  const { error, run } = useTask();
  const allow = (wanted: boolean) => run(() => api.agentsAllowSend(wanted).then(onChanged));
  return (
    <SwitchCard
      icon={Send}
      title={t('agents.sendTitle')}
      lead={t(allowed ? 'agents.sendOn' : 'agents.sendOff')}
      checked={allowed}
      onChange={allow}
    >
      <ErrorLine error={error} />
    </SwitchCard>
  );
}

function CodeModeCard() {
  const { data: info, error } = useLoad(api.codeModeInfo, []);
  return (
    <Card icon={Braces} title={t('codeMode.cardTitle')} lead={t('codeMode.lead')}>
      <ErrorLine error={error} />
      {info && <CodeModeSetup info={info} />}
    </Card>
  );
}

export function AgentsScreen() {
  const { data: status, error, reload } = useLoad(api.agentsStatus, []);
  useInterval(reload, STATUS_MS);
  return (
    <Page title={t('agents.title')} lead={t('agents.lead')}>
      <ErrorLine error={error} />
      {status && (
        <>
          <Card icon={Plug} title={t('agents.listTitle')} lead={t('agents.restart')}>
            <ul className="pv-list">
              {inDisplayOrder(status.clients).map((client) => (
                <AgentRow key={client.id} client={client} onChanged={reload} />
              ))}
            </ul>
          </Card>
          {status.clients.some(({ connected }) => connected) && (
            <Card icon={MessageSquareText} title={t('agents.tryTitle')}>
              <Bullets items={[t('agents.try1'), t('agents.try2'), t('agents.try3')]} />
            </Card>
          )}
          <SendCard allowed={status.allow_send} onChanged={reload} />
          <CodeModeCard />
          <Card icon={Wrench} title={t('agents.manual')} lead={t('agents.manualLead')}>
            <CopyBlock text={status.manual_config} />
          </Card>
          {COMING.map((id) => (
            <Card
              key={id}
              mark={<BrandMark brand={BRANDS[id]} />}
              title={BRANDS[id].name}
              lead={t('agents.notYet')}
              action={<Chip>{t('agents.soon')}</Chip>}
            />
          ))}
        </>
      )}
    </Page>
  );
}
