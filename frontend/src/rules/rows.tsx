import { Trash2 } from 'lucide-react';
import { useRef } from 'react';
import { api, type PresetWithMatches, type ReplyMemoryItem, type SenderRule } from '../bridge';
import { t, tCount } from '../i18n';
import { NO_CHOICE } from '../mailbox/model/choices';
import { askDestructive, Chip, ErrorLine, HUES, IconButton, Switch, useTask } from '../ui';
import { Effects } from './Effects';
import { conditionsText } from './wording';

interface Props<Item> {
  item: Item;
  /** The path of the item's folder. */
  path?: string;
  /** Runs a command for the row, after which everything is read again. */
  change: (command: () => Promise<unknown>, row: HTMLElement | null) => Promise<unknown>;
}

/** Runs the row's changes, whose failure shows on the row itself rather than out of view at the top of the page. */
function useRowChange(change: Props<unknown>['change']) {
  const row = useRef<HTMLLIElement>(null);
  const { error, run } = useTask();
  return { row, error, change: (command: () => Promise<unknown>) => void run(() => change(command, row.current)) };
}

/** Over the rule as it is stored by now: an agent may have changed it, or removed it, since the list was read. */
async function switchRule(id: string, enabled: boolean) {
  const stored = (await api.listPresets()).find((preset) => preset.id === id);
  if (!stored) return;
  const { matches: _, ...preset } = stored;
  await api.savePreset({ ...preset, enabled });
}

export function RuleRow({ item: { matches, ...preset }, path, ...props }: Props<PresetWithMatches>) {
  const { id, name, enabled, conditions } = preset;
  const { row, error, change } = useRowChange(props.change);

  async function remove() {
    if (await askDestructive(t('rules.remove'), t('rules.removeConfirm', { name }))) change(() => api.deletePreset(id));
  }

  return (
    <li ref={row} aria-label={name}>
      <div className="pv-row">
        <div className="rule-text pv-grow">
          <h3>{name}</h3>
          <p className="pv-muted">{conditionsText(conditions)}</p>
          <div className="rule-effects">
            <Effects {...preset} path={path} />
            {!enabled && <span className="pv-hint">{t('rules.paused')}</span>}
            {matches > 0 && <span className="pv-hint">{tCount('rules.match', matches)}</span>}
          </div>
        </div>
        <Switch
          hideLabel
          label={t('rules.on')}
          checked={enabled}
          onChange={(wanted) => change(() => switchRule(id, wanted))}
        />
        <IconButton icon={Trash2} label={t('rules.remove')} onClick={remove} />
      </div>
      <ErrorLine error={error} />
    </li>
  );
}

export function SenderRuleRow({ item, path, ...props }: Props<SenderRule>) {
  const { row, error, change } = useRowChange(props.change);
  const remove = () => api.setSenderRule(item.sender, NO_CHOICE);
  return (
    <li ref={row} aria-label={item.sender}>
      <div className="pv-row">
        <div className="pv-row pv-wrap pv-grow">
          <h3>{item.sender}</h3>
          <Effects {...item} path={path} />
        </div>
        <IconButton icon={Trash2} label={t('rules.remove')} onClick={() => change(remove)} />
      </div>
      <ErrorLine error={error} />
    </li>
  );
}

export function MemoryRow({ item, ...props }: Props<ReplyMemoryItem>) {
  const { row, error, change } = useRowChange(props.change);
  const { id, sender, subject, instruction, corrected, from_ai } = item;
  return (
    <li ref={row} aria-label={subject}>
      <div className="pv-row">
        <div className="pv-grow">
          <h3 className="pv-ellipsis">{subject}</h3>
          <p className="pv-muted pv-ellipsis">{sender}</p>
          {instruction && <p className="pv-hint">{t('memory.instruction', { v: instruction })}</p>}
        </div>
        <Chip color={corrected ? HUES.amber : from_ai ? HUES.violet : null}>
          {t(corrected ? 'memory.corrected' : from_ai ? 'memory.ai' : 'memory.manual')}
        </Chip>
        <IconButton icon={Trash2} label={t('memory.forget')} onClick={() => change(() => api.forgetReply(id))} />
      </div>
      <ErrorLine error={error} />
    </li>
  );
}
