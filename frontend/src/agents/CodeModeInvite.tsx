import { useState } from 'react';
import { api, type CodeModeInfo } from '../bridge';
import { t } from '../i18n';
import { ignoreFailure } from '../lib/errors';
import { Button, Dialog, useDebounced } from '../ui';
import { CodeModeSetup } from './CodeModeSetup';

const INVITE_DELAY_MS = 2500;

/** Tells once, to whoever has connected an agent, that code mode exists. */
export function CodeModeInvite() {
  const [info, setInfo] = useState<CodeModeInfo | null>(null);
  useDebounced(() => void api.codeModeInfo().then(setInfo, ignoreFailure), INVITE_DELAY_MS, []);
  if (!info?.show) return null;

  function close() {
    setInfo(null);
    api.dismissCodeMode().catch(ignoreFailure);
  }

  return (
    <Dialog
      size="medium"
      title={t('codeMode.title')}
      onClose={close}
      footer={
        <>
          <p className="pv-grow pv-hint">{t('codeMode.keep')}</p>
          <Button variant="primary" onClick={close}>
            {t('common.gotIt')}
          </Button>
        </>
      }
    >
      <p>{t('codeMode.lead')}</p>
      <CodeModeSetup info={info} />
    </Dialog>
  );
}
