import { Brain, ListFilter, UserCheck, WandSparkles } from 'lucide-react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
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
  children.length > 0 && (
    <ul className="pv-list" tabIndex={-1}>
      {children}
    </ul>
  );

export function RulesScreen() {
  const { data, error, reload } = useLoad(loadRules, []);
  const [reads, setReads] = useState(0);
  useEffect(
    () => onPageEvent('plivet:mailbox-changed', () => void reload().then(() => setReads((count) => count + 1))),
    [reload],
  );

  // A row that a change takes away goes with the button that had the focus: the list that held it keeps the focus,
  // or the screen's heading once that list is empty, rather than the page, from where Tab would start at the top.
  const heading = useRef<HTMLHeadingElement>(null);
  const changedList = useRef<HTMLElement | null>(null);
  useEffect(() => {
    const list = changedList.current;
    changedList.current = null;
    if (list && document.activeElement === document.body) (list.isConnected ? list : heading.current)?.focus();
  }, [reads]);

  async function change(command: () => Promise<unknown>, row: HTMLElement | null) {
    await command();
    changedList.current = row?.parentElement ?? null;
    announce('plivet:mailbox-changed');
  }
  const pathOf = ({ folder_id }: Choice) => data?.paths.get(folder_id ?? '');

  return (
    <Page title={t('rules.title')} lead={t('rules.lead')} heading={heading}>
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
