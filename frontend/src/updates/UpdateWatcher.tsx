import { PartyPopper } from 'lucide-react';
import { useEffect, useState } from 'react';
import { api, type UpdateInfo } from '../bridge';
import { t } from '../i18n';
import { HOUR } from '../lib/dates';
import { ignoreFailure } from '../lib/errors';
import { readPreference, writePreference } from '../lib/preferences';
import {
  Bullets,
  Button,
  Card,
  Dialog,
  ErrorLine,
  hasOpenLayer,
  isTextField,
  openLink,
  ProgressBar,
  useDebounced,
  useInterval,
} from '../ui';
import { compareVersions, releaseNotes } from './releases';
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
  const busy = useUpdate(({ phase }) => phase !== 'idle');
  return (
    <Dialog
      title={t('update.askTitle', { v: info.latest })}
      onClose={postponeUpdate}
      footer={
        <>
          <Button variant="quiet" disabled={busy} onClick={postponeUpdate}>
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

/** Shown once, at the first start of a newer version, above the screen rather than over its controls. */
export function WhatsNew() {
  const [version, setVersion] = useState<string | null>(null);

  useEffect(() => {
    api.appVersion().then((running) => {
      const seen = readPreference('plivet.seenVersion');
      const newer = seen !== null && compareVersions(running, seen) > 0;
      if (newer) setVersion(running);
      if (newer || seen === null) writePreference('plivet.seenVersion', running);
    }, ignoreFailure);
  }, []);

  // Not a layer: the card keeps nothing from the page, so the mailbox's shortcuts work while it is shown.
  // Escape closes it only when nothing above it, in a field or on the screen (a selection to clear) takes the
  // key: it waits until every listener has had the key.
  useEffect(() => {
    if (!version) return;
    const timers = new Set<ReturnType<typeof setTimeout>>();
    function onKeyDown(event: KeyboardEvent) {
      if (event.key !== 'Escape' || hasOpenLayer() || isTextField(event.target)) return;
      const timer = setTimeout(() => {
        timers.delete(timer);
        if (!event.defaultPrevented) setVersion(null);
      });
      timers.add(timer);
    }
    document.addEventListener('keydown', onKeyDown);
    return () => {
      document.removeEventListener('keydown', onKeyDown);
      timers.forEach(clearTimeout);
    };
  }, [version]);

  if (!version) return null;
  const notes = releaseNotes.find((release) => compareVersions(release.version, version) === 0)?.notes ?? [];
  return (
    <Card
      className="whats-new"
      icon={PartyPopper}
      title={t('update.done', { v: version })}
      lead={t('update.whatsNew')}
      action={
        <Button variant="primary" onClick={() => setVersion(null)}>
          {t('update.ok')}
        </Button>
      }
    >
      <Bullets items={notes} />
    </Card>
  );
}

export function UpdateWatcher() {
  const offer = useUpdate(({ info, postponed }) => (info?.available && info.latest !== postponed ? info : null));
  const check = () => void checkForUpdate().catch(ignoreFailure);
  useDebounced(check, FIRST_CHECK_MS, []);
  useInterval(check, 6 * HOUR);
  return offer && <UpdateDialog info={offer} />;
}
