// The guide's video and narrations. Where they cannot be played, it goes on without them.

import { Play, Volume2, VolumeX } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { t } from '../i18n';
import { readPreference, writePreference } from '../lib/preferences';
import { Button } from '../ui';

/** WebKit plays nothing from the window's own scheme, and never starts a blob by itself. */
async function play(element: HTMLMediaElement, file: string, signal: AbortSignal) {
  const response = await fetch(`/onboarding/${file}`, { signal });
  const address = URL.createObjectURL(await response.blob());
  signal.addEventListener('abort', () => URL.revokeObjectURL(address));
  element.src = address;
  await element.play();
}

/** Whether a file is playing, and the props of the element that plays it meanwhile. */
function usePlayback<Element extends HTMLMediaElement>(file: string, atOnce: boolean) {
  const [playable, setPlayable] = useState(true);
  const [wanted, setWanted] = useState(atOnce);
  const ref = useRef<Element>(null);
  const playing = playable && wanted;

  useEffect(() => {
    if (!playing) return;
    const stop = new AbortController();
    play(ref.current!, file, stop.signal).catch(() => stop.signal.aborted || setPlayable(false));
    return () => stop.abort();
  }, [file, playing]);

  const element = { ref, onEnded: () => setWanted(false), onError: () => setPlayable(false) };
  return { playable, playing, setPlaying: setWanted, element };
}

/** Plays by itself the first time. Its last picture stands in its place otherwise. */
export function Intro() {
  const unseen = readPreference('plivet.introSeen') !== '1';
  const { playable, playing, setPlaying, element } = usePlayback<HTMLVideoElement>('intro.mp4', unseen);
  return (
    <div className="guide-intro">
      <img src="/onboarding/intro.svg" alt={t('onb.introLabel')} draggable={false} />
      {playing && <video muted aria-hidden {...element} onPlaying={() => writePreference('plivet.introSeen', '1')} />}
      {playable && !playing && (
        <Button small icon={Play} onClick={() => setPlaying(true)}>
          {t('onb.introReplay')}
        </Button>
      )}
    </div>
  );
}

/** Reads a step aloud as it opens. Must be keyed by its step. */
export function Narration({ step }: { step: string }) {
  const voiced = readPreference('plivet.narration') !== 'off';
  const { playable, playing, setPlaying, element } = usePlayback<HTMLAudioElement>(`${step}.mp3`, voiced);

  function toggle() {
    writePreference('plivet.narration', playing ? 'off' : 'on');
    setPlaying(!playing);
  }

  if (!playable) return null;
  return (
    <>
      <Button variant="quiet" icon={playing ? VolumeX : Volume2} onClick={toggle}>
        {t(playing ? 'onb.voiceOff' : 'onb.voiceListen')}
      </Button>
      {playing && <audio {...element} />}
    </>
  );
}
