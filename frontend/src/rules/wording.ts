import type { Condition, LocalFolder } from '../bridge';
import { t } from '../i18n';
import { categoryInfo } from '../i18n/tables';
import { lowerComposed } from '../lib/text';
import { folderOutline } from '../mailbox/model/groups';

const conditionText = ({ type, value }: Condition) =>
  t(`rule.if.${type}`, { v: type === 'category' ? categoryInfo(value).label : value });

export function conditionsText(conditions: Condition[]) {
  if (conditions.length === 0) return t('rule.aiOnly');
  const text = conditions.map(conditionText).join(` ${t('rule.and')} `);
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/** "Clients / Atelier Bois", by folder id. */
export function folderPaths(folders: LocalFolder[]): Map<string, string> {
  const names: string[] = [];
  return new Map(
    folderOutline(folders).map(({ folder, depth }) => {
      names.splice(depth, Infinity, folder.name);
      return [folder.id, names.join(' / ')];
    }),
  );
}

const levelsOf = (path: string) =>
  path
    .split(/[/>›]/)
    .map((level) => lowerComposed(level.trim()))
    .filter(Boolean)
    .join('/');

/** Whether a rule with this path would create a folder. */
export const isNewPath = (path: string, known: string[]) =>
  levelsOf(path) !== '' && !known.some((other) => levelsOf(other) === levelsOf(path));
