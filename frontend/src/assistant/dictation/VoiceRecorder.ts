import { ignoreFailure } from '../../lib/errors';
import { encodeWav, resample } from './wav';

const OUTPUT_RATE = 16_000;
const LONGEST_SECONDS = 120;
const SILENCE_PEAK = 0.02;
const BLOCK_SAMPLES = 4096;

/** The chosen microphone, or the default one if it is gone. */
async function openMicrophone(deviceId: string | null): Promise<MediaStream> {
  const audio = { channelCount: 1, echoCancellation: true, noiseSuppression: true };
  if (!deviceId) return navigator.mediaDevices.getUserMedia({ audio });
  return navigator.mediaDevices
    .getUserMedia({ audio: { ...audio, deviceId: { exact: deviceId } } })
    .catch(() => openMicrophone(null));
}

/** Without the entries that only stand for another one. */
export async function listMicrophones() {
  const devices = await navigator.mediaDevices.enumerateDevices();
  return devices.filter(
    ({ kind, deviceId }) => kind === 'audioinput' && !['', 'default', 'communications'].includes(deviceId),
  );
}

export class VoiceRecorder {
  private readonly context = new AudioContext();
  private readonly samples = new Float32Array(LONGEST_SECONDS * this.context.sampleRate);
  private length = 0;
  readonly analyser = this.context.createAnalyser();

  static async start(deviceId: string | null) {
    const stream = await openMicrophone(deviceId);
    try {
      return new VoiceRecorder(stream);
    } catch (failure) {
      // No recorder is left to let go of the microphone, which would stay open until the page is reloaded.
      stream.getTracks().forEach((track) => track.stop());
      throw failure;
    }
  }

  private constructor(private readonly stream: MediaStream) {
    Object.assign(this.analyser, { fftSize: 256, smoothingTimeConstant: 0.6 });
    try {
      const processor = this.context.createScriptProcessor(BLOCK_SAMPLES, 1, 1);
      processor.onaudioprocess = ({ inputBuffer }) => this.keep(inputBuffer.getChannelData(0));
      // A processor only runs on its way to the speakers. It writes nothing, so nothing is heard.
      this.context
        .createMediaStreamSource(stream)
        .connect(this.analyser)
        .connect(processor)
        .connect(this.context.destination);
    } catch (failure) {
      this.context.close().catch(ignoreFailure);
      throw failure;
    }
    this.context.resume().catch(ignoreFailure);
  }

  private keep(block: Float32Array) {
    const kept = block.subarray(0, this.samples.length - this.length);
    this.samples.set(kept, this.length);
    this.length += kept.length;
  }

  /** Lets go of the microphone. */
  close() {
    this.stream.getTracks().forEach((track) => track.stop());
    this.context.close().catch(ignoreFailure);
  }

  /** What was recorded as a WAV file in base64, or null if it is only silence. */
  recording(): string | null {
    const samples = this.samples.subarray(0, this.length);
    if (!samples.some((sample) => Math.abs(sample) >= SILENCE_PEAK)) return null;
    return encodeWav(resample(samples, this.context.sampleRate, OUTPUT_RATE), OUTPUT_RATE);
  }
}
