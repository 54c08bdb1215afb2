// The guide's video and narrations. Where they cannot be played, it goes on without them.

import { Play, Volume2, VolumeX } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { t } from '../i18n';
import { ignoreFailure } from '../lib/errors';
import { readPreference, writePreference } from '../lib/preferences';
import { Button } from '../ui';

/** An address from which the file plays, or null. WebKit plays nothing from the window's own scheme. */
function useMediaSource(file: string, wanted: boolean) {
  const [source, setSource] = useState<string | null>(null);
  useEffect(() => {
    if (!wanted) return;
    const loading = new AbortController();
    const address = fetch(`/onboarding/${file}`, loading).then(async (found) =>
      URL.createObjectURL(await found.blob()),
    );
    address.then((loaded) => loading.signal.aborted || setSource(loaded), ignoreFailure);
    return () => {
      loading.abort();
      setSource(null);
      address.then(URL.revokeObjectURL, ignoreFailure);
    };
  }, [file, wanted]);
  return source;
}

const canPlay = (type: string) => document.createElement('video').canPlayType(type) !== '';

/** Plays by itself the first time. Its last picture stands in its place otherwise. */
export function Intro() {
  const [playable, setPlayable] = useState(() => canPlay('video/mp4; codecs="avc1.42E01E"'));
  const [playing, setPlaying] = useState(readPreference('plivet.introSeen') !== '1');
  const source = useMediaSource('intro.mp4', playable && playing);
  return (
    <div className="guide-intro">
      <img src="/onboarding/intro.svg" alt={t('onb.introLabel')} draggable={false} />
      {source && (
        <video
          autoPlay
          muted
          aria-hidden
          src={source}
          onPlaying={() => writePreference('plivet.introSeen', '1')}
          onEnded={() => setPlaying(false)}
          onError={() => setPlayable(false)}
        />
      )}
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
  const [playable, setPlayable] = useState(() => canPlay('audio/mpeg'));
  const [playing, setPlaying] = useState(readPreference('plivet.narration') !== 'off');
  const source = useMediaSource(`${step}.mp3`, playable && playing);
  const audio = useRef<HTMLAudioElement>(null);

  useEffect(() => {
    audio.current?.play().catch(() => setPlaying(false));
  }, [source]);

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
      {source && (
        <audio ref={audio} src={source} onEnded={() => setPlaying(false)} onError={() => setPlayable(false)} />
      )}
    </>
  );
}
