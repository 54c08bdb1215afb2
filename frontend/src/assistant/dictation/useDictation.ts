import { useRef, useState } from 'react';
import { api } from '../../bridge';
import { t } from '../../i18n';
import { errorText, ignoreFailure } from '../../lib/errors';
import { readPreference, writePreference } from '../../lib/preferences';
import { useOnUnmount } from '../../ui';
import { VoiceRecorder } from './VoiceRecorder';

export type Quality = 'precise' | 'rapide';

type State =
  | { phase: 'idle'; notice?: string }
  | { phase: 'starting' | 'installing' | 'transcribing' }
  | { phase: 'offer'; upgrade: boolean }
  | { phase: 'recording'; recorder: VoiceRecorder };

const chosenQuality = (): Quality => (readPreference('plivet.dictation.quality') === 'rapide' ? 'rapide' : 'precise');

export function useDictation(onHeard: (text: string) => void) {
  const [state, setState] = useState<State>({ phase: 'idle' });
  const current = useRef(state);

  function enter(next: State) {
    if (current.current.phase === 'recording') current.current.recorder.close();
    setState((current.current = next));
  }

  /** Stays in `phase` until `work` ends, then goes on with `then`, unless the user has cancelled meanwhile. */
  async function wait<T>(
    phase: 'starting' | 'installing' | 'transcribing',
    work: Promise<T>,
    then: (result: T) => unknown,
  ) {
    const waiting = { phase };
    enter(waiting);
    try {
      const result = await work;
      if (current.current === waiting) await then(result);
      else if (result instanceof VoiceRecorder) result.close();
    } catch (failure) {
      if (current.current === waiting) enter({ phase: 'idle', notice: errorText(failure) });
    }
  }

  function record() {
    const opened = VoiceRecorder.start(readPreference('plivet.dictation.mic'));
    const explained = opened.catch(() => Promise.reject(t('ast.micDenied')));
    return wait('starting', explained, (recorder) => enter({ phase: 'recording', recorder }));
  }

  const begin = () =>
    wait(
      'starting',
      Promise.all([api.dictationReady(chosenQuality()), api.dictationReady('rapide')]),
      ([ready, fastReady]) => (ready ? record() : enter({ phase: 'offer', upgrade: fastReady })),
    );

  function chooseQuality(quality: Quality) {
    writePreference('plivet.dictation.quality', quality);
    // An installation cancelled here goes on natively, where the next one waits for it only if it has something
    // to fetch.
    return wait('installing', api.installDictation(quality), record);
  }

  function chooseMicrophone(deviceId: string) {
    writePreference('plivet.dictation.mic', deviceId);
    return record();
  }

  function finish() {
    if (current.current.phase !== 'recording') return;
    const wav = current.current.recorder.recording();
    if (wav === null) return enter({ phase: 'idle', notice: t('ast.micSilent') });
    return wait('transcribing', api.transcribe(wav, chosenQuality()), (heard) => {
      const text = heard.trim();
      enter({ phase: 'idle', notice: text ? undefined : t('ast.heardNothing') });
      if (text) onHeard(text);
    });
  }

  function cancel() {
    // An engine may hang; its text would be dropped anyway.
    if (current.current.phase === 'transcribing') void api.cancelTranscriptions().catch(ignoreFailure);
    enter({ phase: 'idle' });
  }
  useOnUnmount(cancel);

  return { state, begin, chooseQuality, chooseMicrophone, finish, cancel };
}

export type Dictation = ReturnType<typeof useDictation>;
