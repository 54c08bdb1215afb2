import { CircleHelp, Folder, Reply } from 'lucide-react';
import { useState } from 'react';
import type { Classification, MailRow } from '../bridge';
import { t } from '../i18n';
import { bucketInfo, categoryInfo, importanceInfo } from '../i18n/tables';
import { bucketOf, displayCategory, isAnswered, urgencyOf } from '../mailbox/model/buckets';
import { useMailbox } from '../mailbox/state';
import { Button, Chip, HUES } from '../ui';

const FORCED_BY = { mail: 'why.forcedMail', sender: 'why.forcedSender', old: 'why.old', folder: 'why.folder' } as const;

function verdictLine({ category, confidence }: Classification) {
  const percent = Math.round(confidence * 100);
  const certainty = t(percent >= 85 ? 'why.sure' : percent >= 65 ? 'why.fairly' : 'why.unsure');
  return t('why.thinks', { label: categoryInfo(category).label, v: certainty, n: percent });
}

const deciderLine = ({ source }: Classification, model: string | null) =>
  source === 'rules' ? t('why.byRules') : [t('why.byAi'), model?.replace(/:free$/, '')].filter(Boolean).join(' · ');

function WhyPanel({ row }: { row: MailRow }) {
  const { classification, forced_by, preset, summary, model } = row;
  return (
    <section className="why" aria-label={t('why.title')}>
      <p>
        <strong>{bucketInfo(bucketOf(row)).hint}</strong> {importanceInfo(classification?.importance).hint}
      </p>
      {forced_by && forced_by !== 'preset' && <p>{t(FORCED_BY[forced_by])}</p>}
      {preset && <p>{t('why.preset', { name: preset })}</p>}
      {summary && <p>{summary}</p>}
      {classification && (
        <>
          <p>{verdictLine(classification)}</p>
          <ul>
            {classification.reasons.map((reason, index) => (
              <li key={index}>{reason}</li>
            ))}
          </ul>
          <p className="pv-hint">{deciderLine(classification, model)}</p>
        </>
      )}
    </section>
  );
}

export function MailStatusBar({ row }: { row: MailRow }) {
  const [explained, setExplained] = useState(false);
  const folder = useMailbox(({ folders }) => folders.find(({ id }) => id === row.folder_id));
  const bucket = bucketInfo(bucketOf(row));
  const urgency = urgencyOf(row);
  const category = displayCategory(row);
  return (
    <>
      <div className="pv-row pv-wrap status-bar">
        <Chip color={bucket.color}>
          {bucket.label}
          {urgency && urgency !== 'low' && ` · ${t(`urgency.${urgency}`)}`}
        </Chip>
        {category && categoryInfo(category).label !== bucket.label && (
          <Chip color={categoryInfo(category).color}>{categoryInfo(category).label}</Chip>
        )}
        {folder && (
          <Chip icon={Folder} color={folder.color}>
            {folder.name}
          </Chip>
        )}
        {isAnswered(row) && (
          <Chip icon={Reply} color={HUES.green}>
            {t('inbox.answered')}
          </Chip>
        )}
        <Button
          small
          variant="quiet"
          icon={CircleHelp}
          aria-expanded={explained}
          onClick={() => setExplained(!explained)}
        >
          {t('why.toggle')}
        </Button>
      </div>
      {explained && <WhyPanel row={row} />}
    </>
  );
}
