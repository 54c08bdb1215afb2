import { Square, X } from 'lucide-react';
import { useEffect, useState } from 'react';
import { api } from '../../bridge';
import { t } from '../../i18n';
import { readPreference } from '../../lib/preferences';
import { Banner, Button, IconButton, ProgressBar, Select, Spinner, useInterval, useLoad } from '../../ui';
import type { Dictation } from './useDictation';
import { VoiceLevelMeter } from './VoiceLevelMeter';
import { listMicrophones } from './VoiceRecorder';

const Cancel = ({ dictation }: { dictation: Dictation }) => (
  <IconButton small icon={X} label={t('ast.voiceCancel')} onClick={dictation.cancel} />
);

function Offer({ dictation, upgrade }: { dictation: Dictation; upgrade: boolean }) {
  return (
    <div className="dictation">
      <div className="pv-row">
        <p className="pv-grow">{t(upgrade ? 'ast.voiceUpgrade' : 'ast.voiceOffer')}</p>
        <Cancel dictation={dictation} />
      </div>
      <div className="pv-row pv-wrap">
        <Button small variant="primary" onClick={() => dictation.chooseQuality('precise')}>
          {t('ast.voicePrecise')}
        </Button>
        <Button small onClick={() => dictation.chooseQuality('rapide')}>
          {t(upgrade ? 'ast.voiceKeepFast' : 'ast.voiceFast')}
        </Button>
      </div>
    </div>
  );
}

function Installing() {
  const [fraction, setFraction] = useState<number | null>(null);
  useEffect(
    () => api.onDictationProgress(({ done, total }) => setFraction(total ? Math.min(1, done / total) : null)),
    [],
  );
  const label = t('ast.voiceInstalling');
  return (
    <div className="dictation">
      <p>{label}</p>
      <ProgressBar label={label} fraction={fraction} />
    </div>
  );
}

function Recording({ dictation, analyser }: { dictation: Dictation; analyser: AnalyserNode }) {
  const { data: microphones = [] } = useLoad(listMicrophones, []);
  return (
    <div className="dictation">
      <div className="pv-row">
        <VoiceLevelMeter analyser={analyser} />
        <span className="pv-grow" role="status">
          {t('ast.listening')}
        </span>
        <Button small variant="primary" autoFocus icon={Square} onClick={dictation.finish}>
          {t('ast.micStop')}
        </Button>
        <Cancel dictation={dictation} />
      </div>
      {microphones.length > 1 && (
        <Select
          aria-label={t('ast.micLabel')}
          value={readPreference('plivet.dictation.mic') ?? ''}
          options={[
            { value: '', label: t('ast.micDefault') },
            ...microphones.map(({ deviceId, label }, i) => ({
              value: deviceId,
              label: label || t('ast.micN', { n: i + 1 }),
            })),
          ]}
          onChange={dictation.chooseMicrophone}
        />
      )}
    </div>
  );
}

function Transcribing({ dictation }: { dictation: Dictation }) {
  const [seconds, setSeconds] = useState(0);
  useInterval(() => setSeconds(seconds + 1), 1000);
  return (
    <div className="dictation">
      <div className="pv-row">
        <Spinner />
        <span className="pv-grow">{t('ast.transcribing', { n: seconds })}</span>
        <Cancel dictation={dictation} />
      </div>
    </div>
  );
}

/** Where dictation stands, above the input. */
export function DictationBar({ dictation }: { dictation: Dictation }) {
  const { state } = dictation;
  switch (state.phase) {
    case 'idle':
      return (
        state.notice && (
          <Banner tone="warning" onDismiss={dictation.cancel}>
            {state.notice}
          </Banner>
        )
      );
    case 'starting':
      return null;
    case 'offer':
      return <Offer dictation={dictation} upgrade={state.upgrade} />;
    case 'installing':
      return <Installing />;
    case 'recording':
      return <Recording dictation={dictation} analyser={state.recorder.analyser} />;
    case 'transcribing':
      return <Transcribing dictation={dictation} />;
  }
}
