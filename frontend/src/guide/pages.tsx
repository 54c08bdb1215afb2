import { CircleAlert, PartyPopper } from 'lucide-react';
import { useOAuthProviders } from '../accounts/oauthProviders';
import { t } from '../i18n';
import { bucketInfo, BUCKETS } from '../i18n/tables';
import { BrandLogo, Button, Chip, DoneChip, EmptyState, HUES, type Brand } from '../ui';
import { Intro } from './media';
import { missingSteps, SETUP_STEPS, type Progress, type SetupStep, type StepBrand, type StepId } from './steps';

export function WelcomePage() {
  return (
    <div className="guide-centered">
      <div>
        <h1>{t('onb.welcome')}</h1>
        <p className="pv-muted">{t('onb.lead')}</p>
      </div>
      <Intro />
      <dl className="guide-buckets">
        {BUCKETS.map(bucketInfo).map(({ label, hint }) => (
          <div key={label}>
            <dt>{label}</dt>
            <dd className="pv-hint">{hint}</dd>
          </div>
        ))}
      </dl>
    </div>
  );
}

/** Why a brand cannot be used yet: its support is coming, or this build has not its sign-in. */
type Lack = 'soon' | 'notInBuild';

const BrandName = ({ brand: { name, logo }, lack }: { brand: Brand; lack?: Lack }) => (
  <li>
    {logo && <BrandLogo logo={logo} size={13} />}
    {lack ? t(`onb.${lack}`, { name }) : name}
  </li>
);

function useLack() {
  const providers = useOAuthProviders();
  return ({ signIn }: StepBrand): Lack | undefined =>
    signIn && providers?.includes(signIn) === false ? 'notInBuild' : undefined;
}

export function SetupPage({ step: { id, required, brands, comingBrands, Screen } }: { step: SetupStep }) {
  const lackOf = useLack();
  return (
    <>
      <header className="guide-heading">
        <div className="pv-row">
          <h1>{t(`onb.${id}.title`)}</h1>
          {!required && <Chip>{t('onb.optional')}</Chip>}
        </div>
        <p className="pv-muted">{t(`onb.${id}.why`)}</p>
        <ul className="guide-brands pv-hint">
          {brands.map((brand) => (
            <BrandName key={brand.name} brand={brand} lack={lackOf(brand)} />
          ))}
          {comingBrands?.map((brand) => (
            <BrandName key={brand.name} brand={brand} lack="soon" />
          ))}
        </ul>
      </header>
      <Screen />
    </>
  );
}

export function DonePage({ progress, goTo }: { progress: Progress; goTo: (step: StepId) => void }) {
  const ready = missingSteps(progress).length === 0;
  return (
    <div className="guide-centered">
      <EmptyState
        icon={ready ? PartyPopper : CircleAlert}
        color={ready ? HUES.green : HUES.amber}
        title={t(ready ? 'onb.doneTitle' : 'onb.doneAlmost')}
        text={t(ready ? 'onb.doneLead' : 'onb.doneMissing')}
      />
      <ul className="guide-summary pv-card">
        {SETUP_STEPS.map(({ id, required }) => (
          <li key={id} className="pv-row" aria-label={t(`onb.${id}.short`)}>
            <h3 className="pv-grow">{t(`onb.${id}.short`)}</h3>
            {progress[id] ? (
              <DoneChip label={t('onb.done')} />
            ) : (
              <>
                <span className="pv-hint">{t(required ? 'onb.required' : 'onb.optional')}</span>
                <Button small variant={required ? 'primary' : 'secondary'} onClick={() => goTo(id)}>
                  {t('onb.doNow')}
                </Button>
              </>
            )}
          </li>
        ))}
      </ul>
    </div>
  );
}
