import { Download, FileText, TriangleAlert } from 'lucide-react';
import { useState } from 'react';
import { api, type AttachmentInfo, type MailRow } from '../bridge';
import { t } from '../i18n';
import { formatSize } from '../i18n/format';
import { INBOX } from '../mailbox/model/mail';
import { Banner, Chip, ErrorLine, HUES, IconButton, useTask } from '../ui';

export function Attachments({ row, attachments }: { row: MailRow; attachments: AttachmentInfo[] }) {
  const [savedPath, setSavedPath] = useState<string | null>(null);
  const { busy, error, run } = useTask();

  const save = (part: number, open: boolean) =>
    run(async () => {
      setSavedPath(null);
      setSavedPath(await api.saveAttachment(row.email.account_id, row.folder ?? INBOX, row.uid, part, open));
    });

  return (
    <>
      <ul className="attachments" aria-label={t('reader.attachments')} aria-busy={busy}>
        {attachments.map(({ part, name, size, runnable }) => (
          <li key={part}>
            <button
              type="button"
              className="pv-row"
              title={t('reader.openHint', { name })}
              onClick={() => save(part, true)}
            >
              <FileText size={16} />
              <span className="pv-ellipsis">{name}</span>
              {runnable && (
                <Chip color={HUES.red} icon={TriangleAlert} title={t('reader.programHint')}>
                  {t('reader.program')}
                </Chip>
              )}
              <span className="pv-hint">{formatSize(size)}</span>
            </button>
            <IconButton
              small
              icon={Download}
              label={t('reader.saveHint', { name })}
              onClick={() => save(part, false)}
            />
          </li>
        ))}
      </ul>
      {savedPath && (
        <Banner tone="success" onDismiss={() => setSavedPath(null)}>
          {t('reader.savedTo', { path: savedPath })}
        </Banner>
      )}
      <ErrorLine error={error} />
    </>
  );
}
