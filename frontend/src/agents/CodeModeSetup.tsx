import { Download } from 'lucide-react';
import { useState } from 'react';
import { api, type CodeModeInfo } from '../bridge';
import { t } from '../i18n';
import { Button, CopyBlock, ErrorLine, useTask } from '../ui';

export function CodeModeSetup({ info }: { info: CodeModeInfo }) {
  const [installed, setInstalled] = useState(info.installed);
  const { busy, error, run } = useTask();

  // Each line of the answer names the agent, then the file.
  const install = async () => setInstalled((await api.installAgentSkill()).map((line) => line.split(' : ')[0]!));

  return (
    <>
      <div className="pv-row">
        <div className="pv-grow">
          <h3>{t('codeMode.skillTitle')}</h3>
          <p className="pv-muted" role="status">
            {installed.length > 0 ? t('codeMode.installed', { v: installed.join(', ') }) : t('codeMode.skillLead')}
          </p>
        </div>
        <Button icon={Download} busy={busy} onClick={() => run(install)}>
          {t(installed.length > 0 ? 'codeMode.reinstall' : 'codeMode.install')}
        </Button>
      </div>
      <ErrorLine error={error} />
      <div className="pv-field">
        <p className="pv-muted">{t('codeMode.anyAgent')}</p>
        <CopyBlock text={t('codeMode.phrase', { v: info.command })} />
      </div>
    </>
  );
}
