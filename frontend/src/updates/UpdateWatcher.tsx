import type { UpdateInfo } from '../bridge';
import { t } from '../i18n';
import { HOUR } from '../lib/dates';
import { ignoreFailure } from '../lib/errors';
import { Button, Dialog, ErrorLine, openLink, ProgressBar, useDebounced, useInterval } from '../ui';
import { checkForUpdate, installUpdate, postponeUpdate, useUpdate } from './state';
import './updates.css';

const FIRST_CHECK_MS = 20_000;

export function UpdateProgress() {
  const { phase, fraction, error } = useUpdate();
  if (phase === 'idle') return <ErrorLine error={error} />;
  const label = t(`update.${phase}`);
  return (
    <div className="pv-stack">
      <span className="pv-hint">{label}</span>
      <ProgressBar label={label} fraction={phase === 'downloading' ? fraction : null} />
    </div>
  );
}

export function UpdateButtons({ info }: { info: UpdateInfo }) {
  const { phase, error } = useUpdate();
  const busy = phase !== 'idle';
  return (
    <>
      {info.download_url && (
        <Button disabled={busy} onClick={() => openLink(info.download_url)}>
          {t('update.download')}
        </Button>
      )}
      <Button variant="primary" busy={busy} onClick={installUpdate}>
        {t(error ? 'common.retry' : 'update.yes')}
      </Button>
    </>
  );
}

function UpdateDialog({ info }: { info: UpdateInfo }) {
  return (
    <Dialog
      title={t('update.askTitle', { v: info.latest })}
      onClose={postponeUpdate}
      footer={
        <>
          {/* Like closing the dialog, it calls off an install under way, whose download keeps nothing. */}
          <Button variant="quiet" onClick={postponeUpdate}>
            {t('update.later')}
          </Button>
          <UpdateButtons info={info} />
        </>
      }
    >
      <p>{t('update.askText')}</p>
      {info.notes && <p className="update-notes pv-muted">{info.notes}</p>}
      <UpdateProgress />
    </Dialog>
  );
}

export function UpdateWatcher() {
  const offer = useUpdate(({ info, postponed }) => (info?.available && info.latest !== postponed ? info : null));
  const check = () => void checkForUpdate().catch(ignoreFailure);
  useDebounced(check, FIRST_CHECK_MS, []);
  useInterval(check, 6 * HOUR);
  return offer && <UpdateDialog info={offer} />;
}
