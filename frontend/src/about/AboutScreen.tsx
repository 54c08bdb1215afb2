import { History, PartyPopper, RefreshCw, ShieldCheck } from 'lucide-react';
import { useEffect } from 'react';
import { api } from '../bridge';
import { t } from '../i18n';
import { Bullets, Button, Card, useFocusKeeper, useLoad, useTask } from '../ui';
import { compareVersions, releaseNotes } from '../updates/releases';
import { checkWithoutAsking, useUpdate } from '../updates/state';
import { UpdateButtons, UpdateProgress } from '../updates/UpdateWatcher';
import './about.css';

function UpdatesCard() {
  const offer = useUpdate(({ info }) => (info?.available ? info : null));
  const { busy, error, run } = useTask();
  const check = () => run(checkWithoutAsking);
  useEffect(() => void check(), []);

  if (offer)
    return (
      <Card icon={RefreshCw} title={t('update.askTitle', { v: offer.latest })} action={<UpdateButtons info={offer} />}>
        {offer.notes && <p className="update-notes pv-muted">{offer.notes}</p>}
        <UpdateProgress />
      </Card>
    );
  return (
    <Card
      icon={RefreshCw}
      title={t('about.updates')}
      lead={<span role="status">{error ?? t(busy ? 'about.checking' : 'about.upToDate')}</span>}
      action={
        <Button busy={busy} onClick={check}>
          {t('about.check')}
        </Button>
      }
    />
  );
}

export function AboutScreen() {
  const { data: version } = useLoad(api.appVersion, []);
  // A version found puts its buttons in place of the one that checked: the heading takes its focus, not the page.
  const offered = useUpdate(({ info }) => !!info?.available);
  const { element: heading, keepFocus } = useFocusKeeper<HTMLHeadingElement>();
  useEffect(keepFocus, [offered]);
  if (!version) return null;
  const current = releaseNotes.find((release) => compareVersions(release.version, version) === 0);
  const earlier = releaseNotes.filter((release) => compareVersions(release.version, version) < 0);
  return (
    <div className="pv-page">
      <div className="about-heading">
        <img src="/plivet.svg" alt="" draggable={false} />
        <div>
          <h1 ref={heading} tabIndex={-1}>
            Plivet
          </h1>
          <p className="pv-muted">{t('about.lead')}</p>
          <p className="pv-hint">{t('about.version', { v: version })}</p>
        </div>
      </div>
      {current && (
        <Card icon={PartyPopper} title={t('about.news')} lead={current.date}>
          <Bullets items={current.notes} />
        </Card>
      )}
      <UpdatesCard />
      <Card icon={ShieldCheck} title={t('about.privacyTitle')} lead={t('about.privacy')} />
      {earlier.length > 0 && (
        <Card icon={History} title={t('about.history')}>
          <ul className="pv-list">
            {earlier.map((release) => (
              <li key={release.version}>
                <h3>
                  {t('about.version', { v: release.version })} <span className="pv-hint">{release.date}</span>
                </h3>
                <Bullets items={release.notes} />
              </li>
            ))}
          </ul>
        </Card>
      )}
    </div>
  );
}
