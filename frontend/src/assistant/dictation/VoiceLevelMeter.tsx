import { useEffect, useRef } from 'react';

const BARS = 18;
const [LOWEST_HZ, HIGHEST_HZ] = [80, 4000];
const [QUIET, LOUD] = [70, 220];
const RESTING_HEIGHT = 0.12;

function barHeight(levels: Uint8Array, hertzPerLevel: number, bar: number) {
  const edge = (n: number) => Math.floor((LOWEST_HZ + ((HIGHEST_HZ - LOWEST_HZ) * n) / BARS) / hertzPerLevel);
  const level = Math.max(QUIET, ...levels.subarray(edge(bar), Math.max(edge(bar + 1), edge(bar) + 1)));
  return RESTING_HEIGHT + (1 - RESTING_HEIGHT) * Math.min(1, (level - QUIET) / (LOUD - QUIET));
}

export function VoiceLevelMeter({ analyser }: { analyser: AnalyserNode }) {
  const meter = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const bars = [...meter.current!.children] as HTMLElement[];
    const levels = new Uint8Array(analyser.frequencyBinCount);
    const hertzPerLevel = analyser.context.sampleRate / analyser.fftSize;
    let frame = requestAnimationFrame(function draw() {
      analyser.getByteFrequencyData(levels);
      bars.forEach((bar, index) => (bar.style.transform = `scaleY(${barHeight(levels, hertzPerLevel, index)})`));
      frame = requestAnimationFrame(draw);
    });
    return () => cancelAnimationFrame(frame);
  }, [analyser]);

  return (
    <div ref={meter} className="voice-meter" aria-hidden>
      {Array.from({ length: BARS }, (_, index) => (
        <span key={index} />
      ))}
    </div>
  );
}
