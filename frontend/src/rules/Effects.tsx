import { Folder, Tag, Zap } from 'lucide-react';
import type { Preset } from '../bridge';
import { t } from '../i18n';
import { bucketInfo, categoryInfo } from '../i18n/tables';
import { Chip, HUES } from '../ui';

type Props = Partial<Pick<Preset, 'bucket' | 'category' | 'importance'>> & { path?: string };

/** What a rule does to the mails it applies to, as chips. */
export function Effects({ path, bucket, category, importance }: Props) {
  return (
    <>
      {path && <Chip icon={Folder}>{path}</Chip>}
      {bucket && <Chip color={bucketInfo(bucket).color}>{bucketInfo(bucket).label}</Chip>}
      {category && (
        <Chip icon={Tag} color={categoryInfo(category).color}>
          {categoryInfo(category).label}
        </Chip>
      )}
      {(importance === 'high' || importance === 'critical') && (
        <Chip icon={Zap} color={HUES.red}>
          {t('rule.priority')}
        </Chip>
      )}
    </>
  );
}
