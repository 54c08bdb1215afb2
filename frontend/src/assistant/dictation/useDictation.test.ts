import { act, renderHook } from '@testing-library/react';
import { expect, test, vi } from 'vitest';
import { t } from '../../i18n';
import { deferred, fakeHost } from '../../testing/fakeHost';
import { useDictation } from './useDictation';

const RATE = 8000;

/** Starts dictating into a microphone that has heard a steady level for some time. */
async function dictate(level: number, seconds: number, answers: Parameters<typeof fakeHost>[0] = {}) {
  const node = { connect: () => node, onaudioprocess: (_event: unknown) => {} };
  const track = { stop: vi.fn() };
  vi.stubGlobal('navigator', { mediaDevices: { getUserMedia: async () => ({ getTracks: () => [track] }) } });
  vi.stubGlobal(
    'AudioContext',
    class {
      sampleRate = RATE;
      createAnalyser = () => node;
      createScriptProcessor = () => node;
      createMediaStreamSource = () => node;
      resume = async () => {};
      close = async () => {};
    },
  );
  const host = fakeHost({ dictation_ready: () => true, transcribe: () => ' Bonjour ', ...answers });
  const onHeard = vi.fn();
  const { result } = renderHook(() => useDictation(onHeard));
  const second = new Float32Array(RATE).fill(level);
  const hear = () => {
    for (let i = 0; i < seconds; i++) node.onaudioprocess({ inputBuffer: { getChannelData: () => second } });
  };
  const speak = async () => {
    await act(result.current.begin);
    hear();
  };
  await speak();
  return { host, onHeard, result, track, speak, hear };
}

test('silence is not transcribed, and the microphone is let go', async () => {
  const { host, result, track } = await dictate(0.019, 2);
  await act(async () => result.current.finish());
  expect(result.current.state).toEqual({ phase: 'idle', notice: t('ast.micSilent') });
  expect(host.sent('transcribe')).toEqual([]);
  expect(track.stop).toHaveBeenCalled();
});

test('three loud minutes give two minutes of clipped 16 kHz audio', async () => {
  const { host, onHeard, result } = await dictate(-1.5, 180);
  await act(async () => result.current.finish());
  const wav = Buffer.from(host.sent('transcribe')[0]!.wav as string, 'base64');
  expect(wav.length).toBe(44 + 120 * 16_000 * 2);
  expect(wav.readInt16LE(wav.length - 2)).toBe(-32_768);
  expect(onHeard).toHaveBeenCalledWith('Bonjour');
}, 60_000);

test('a cancel stops the engine, drops what it heard, and leaves the next dictation free to run', async () => {
  const hung = deferred<string>();
  const answers = [() => hung.promise, () => 'Bonjour'];
  const { host, onHeard, result, speak } = await dictate(0.5, 1, { transcribe: () => answers.shift()!() });
  const finishing = result.current.finish();
  await act(async () => result.current.cancel());
  expect(host.sent('cancel_transcriptions')).toHaveLength(1);
  hung.resolve('Trop tard');
  await act(() => finishing);
  expect(onHeard).not.toHaveBeenCalled();

  await speak();
  await act(async () => result.current.finish());
  expect(onHeard).toHaveBeenCalledWith('Bonjour');
});

test('with the fast model in place, dictation need not wait for a download of the precise one called off', async () => {
  const precise = deferred<null>();
  const { host, onHeard, result, hear } = await dictate(0.5, 1, {
    dictation_ready: ({ quality }) => quality === 'rapide',
    install_dictation: ({ quality }) => (quality === 'precise' ? precise.promise : null),
  });
  expect(result.current.state).toEqual({ phase: 'offer', upgrade: true });
  await act(async () => void result.current.chooseQuality('precise'));
  expect(result.current.state.phase).toBe('installing');
  await act(async () => result.current.cancel());

  await act(result.current.begin);
  await act(() => result.current.chooseQuality('rapide'));
  hear();
  await act(async () => result.current.finish());
  expect(onHeard).toHaveBeenCalledWith('Bonjour');
  expect(host.sent('install_dictation')).toEqual([{ quality: 'precise' }, { quality: 'rapide' }]);
  precise.resolve(null);
});

test('a microphone that opened is let go when its sound cannot be read', async () => {
  const refuse = () => {
    throw new DOMException('no audio', 'NotSupportedError');
  };
  for (const failing of ['context', 'source'] as const) {
    const track = { stop: vi.fn() };
    const close = vi.fn(async () => {});
    vi.stubGlobal('navigator', { mediaDevices: { getUserMedia: async () => ({ getTracks: () => [track] }) } });
    vi.stubGlobal(
      'AudioContext',
      class {
        constructor() {
          if (failing === 'context') refuse();
        }
        sampleRate = RATE;
        createAnalyser = () => ({});
        createScriptProcessor = () => ({});
        createMediaStreamSource = refuse;
        resume = async () => {};
        close = close;
      },
    );
    fakeHost({ dictation_ready: () => true });
    const { result } = renderHook(() => useDictation(vi.fn()));
    await act(result.current.begin);
    expect(result.current.state, failing).toEqual({ phase: 'idle', notice: t('ast.micDenied') });
    expect(track.stop, failing).toHaveBeenCalled();
    if (failing === 'source') expect(close).toHaveBeenCalled();
  }
});
