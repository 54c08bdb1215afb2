import { PartyPopper } from 'lucide-react';
import { useEffect, useState } from 'react';
import { api } from '../bridge';
import { t } from '../i18n';
import { ignoreFailure } from '../lib/errors';
import { readPreference, writePreference } from '../lib/preferences';
import { Bullets, Button, Card, hasOpenLayer, isTextField } from '../ui';
import { compareVersions, releaseNotes } from './releases';
import './updates.css';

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
          {t('common.gotIt')}
        </Button>
      }
    >
      <Bullets items={notes} />
    </Card>
  );
}
