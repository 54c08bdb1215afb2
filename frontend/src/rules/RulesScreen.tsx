import { Brain, ListFilter, UserCheck, WandSparkles } from 'lucide-react';
import { useEffect, type ReactNode } from 'react';
import { api, type Choice } from '../bridge';
import { t } from '../i18n';
import { announce, onPageEvent } from '../lib/pageEvents';
import { Card, ErrorLine, Page, useLoad } from '../ui';
import { FoldersToServerCard } from './FoldersToServerCard';
import { MemoryRow, RuleRow, SenderRuleRow } from './rows';
import { RuleComposer } from './RuleComposer';
import { folderPaths } from './wording';

async function loadRules() {
  const [presets, senders, folders, memory] = await Promise.all([
    api.listPresets(),
    api.listSenderRules(),
    api.listFolders(),
    api.listReplyMemory(),
  ]);
  return { presets, senders, memory, paths: folderPaths(folders) };
}

const Rows = ({ children }: { children: ReactNode[] }) =>
  children.length > 0 && <ul className="pv-list">{children}</ul>;

export function RulesScreen() {
  const { data, error, reload } = useLoad(loadRules, []);
  useEffect(() => onPageEvent('plivet:mailbox-changed', reload), [reload]);

  const change = (command: () => Promise<unknown>) => command().then(() => announce('plivet:mailbox-changed'));
  const pathOf = ({ folder_id }: Choice) => data?.paths.get(folder_id ?? '');

  return (
    <Page title={t('rules.title')} lead={t('rules.lead')}>
      <ErrorLine error={error} />
      <Card icon={WandSparkles} title={t('rules.new')} lead={t('rules.tipMail')}>
        <RuleComposer />
      </Card>
      {data && (
        <>
          <Card icon={ListFilter} title={t('rules.mine')} lead={data.presets.length === 0 && t('rules.none')}>
            <Rows>
              {data.presets.map((preset) => (
                <RuleRow key={preset.id} item={preset} path={pathOf(preset)} change={change} />
              ))}
            </Rows>
          </Card>
          <FoldersToServerCard />
          <Card icon={UserCheck} title={t('rules.senders')} lead={t('rules.sendersLead')}>
            <Rows>
              {data.senders.map((rule) => (
                <SenderRuleRow key={rule.sender} item={rule} path={pathOf(rule)} change={change} />
              ))}
            </Rows>
          </Card>
          <Card icon={Brain} title={t('memory.title')} lead={t(data.memory.length > 0 ? 'memory.lead' : 'memory.none')}>
            <Rows>
              {data.memory.map((reply) => (
                <MemoryRow key={reply.id} item={reply} change={change} />
              ))}
            </Rows>
          </Card>
        </>
      )}
    </Page>
  );
}
