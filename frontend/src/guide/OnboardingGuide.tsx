import { ArrowLeft, Check } from 'lucide-react';
import { useEffect, useState } from 'react';
import { t } from '../i18n';
import { onPageEvent } from '../lib/pageEvents';
import { runPass } from '../mailbox/actions/passes';
import { useMailbox } from '../mailbox/state';
import { LanguageToggle } from '../shell/Rail';
import { closeGuide, useShell } from '../shell/state';
import { Button, useFocusKeeper, useInterval, useLayer, useLoad } from '../ui';
import { Narration } from './media';
import { DonePage, SetupPage, WelcomePage } from './pages';
import { missingSteps, onboardingProgress, SETUP_STEPS, STEP_ORDER, type Progress, type StepId } from './steps';
import './guide.css';

const PROGRESS_MS = 4000;

interface Props {
  step: StepId;
  progress: Progress;
  goTo: (step: StepId) => void;
}

function StepList({ step, progress, goTo }: Props) {
  const done: Partial<Record<StepId, boolean>> = progress;
  return (
    <nav className="guide-steps" aria-label={t('onb.steps')}>
      <div className="pv-row">
        <img src="/plivet.svg" alt="" draggable={false} />
        <h2 className="pv-grow">Plivet</h2>
        <LanguageToggle />
      </div>
      {STEP_ORDER.map((id, index) => (
        <button key={id} type="button" className="guide-step" aria-current={id === step} onClick={() => goTo(id)}>
          <span className="guide-number" data-done={done[id] || undefined}>
            {done[id] ? <Check size={13} strokeWidth={3} aria-label={t('onb.done')} /> : index + 1}
          </span>
          {t(`onb.${id}.short`)}
        </button>
      ))}
      <span className="pv-grow" />
      <button type="button" className="guide-step" onClick={closeGuide}>
        {t('onb.skip')}
      </button>
    </nav>
  );
}

function FinishButton({ progress }: Pick<Props, 'progress'>) {
  const neverSorted = useMailbox(({ loaded, rows }) => loaded && !rows.some(({ model }) => model));
  const sortNow = neverSorted && missingSteps(progress).length === 0;

  function finish() {
    closeGuide();
    if (sortNow) void runPass('full');
  }

  return (
    <Button variant="primary" onClick={finish}>
      {t(sortNow ? 'onb.sortNow' : 'onb.finish')}
    </Button>
  );
}

function Footer({ step, progress, goTo }: Props) {
  const place = STEP_ORDER.indexOf(step);
  const [previous, next] = [STEP_ORDER[place - 1], STEP_ORDER[place + 1]];
  const setup = SETUP_STEPS.find(({ id }) => id === step);
  const done = setup && progress[setup.id];
  const skipping = setup && !done;
  return (
    <footer className="pv-row">
      {previous && (
        <>
          <Button variant="quiet" icon={ArrowLeft} onClick={() => goTo(previous)}>
            {t('onb.back')}
          </Button>
          <Narration key={step} step={step} />
        </>
      )}
      <p className="guide-ready pv-grow" role="status">
        {done && t(`onb.${setup.id}.ready`)}
      </p>
      {next ? (
        <Button variant={skipping ? 'secondary' : 'primary'} onClick={() => goTo(next)}>
          {t(skipping ? 'onb.later' : previous ? 'onb.next' : 'onb.start')}
        </Button>
      ) : (
        <FinishButton progress={progress} />
      )}
    </footer>
  );
}

/** Takes a new user from an empty profile to a sorted inbox, through the settings screens themselves. */
export function OnboardingGuide() {
  const [step, goTo] = useState<StepId>('welcome');
  const providerId = useShell((shell) => shell.providerId);
  const { data: progress = {}, reload } = useLoad(() => onboardingProgress(providerId), [providerId, step]);
  // A step puts other buttons in place of the one pressed, as the last one does with its own: the guide keeps the
  // focus, rather than the page, from where Tab would go on in the window behind.
  const { element: guide, keepFocus } = useFocusKeeper<HTMLDivElement>();
  useEffect(keepFocus, [step]);

  useInterval(reload, PROGRESS_MS);
  useEffect(() => onPageEvent('plivet:accounts-changed', reload), [reload]);
  useLayer(closeGuide);
  useEffect(() => guide.current!.focus(), []);

  const props = { step, progress, goTo };
  const setup = SETUP_STEPS.find(({ id }) => id === step);
  return (
    <div ref={guide} className="guide" role="dialog" aria-modal aria-label={t('nav.guide')} tabIndex={-1}>
      <StepList {...props} />
      <div className="guide-main">
        <div key={step} className="shell-scroll">
          {setup ? <SetupPage step={setup} /> : step === 'welcome' ? <WelcomePage /> : <DonePage {...props} />}
        </div>
        <Footer {...props} />
      </div>
    </div>
  );
}
