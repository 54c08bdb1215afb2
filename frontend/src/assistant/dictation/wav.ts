const HEADER_BYTES = 44;
const BASE64_SLICE = 32_768;

/** By linear interpolation. */
export function resample(samples: Float32Array, fromRate: number, toRate: number): Float32Array {
  const step = fromRate / toRate;
  return new Float32Array(Math.floor((samples.length * toRate) / fromRate)).map((_, index) => {
    const position = index * step;
    const before = Math.floor(position);
    const first = samples[before]!;
    return first + ((samples[before + 1] ?? first) - first) * (position - before);
  });
}

function toBase64(bytes: Uint8Array) {
  let binary = '';
  for (let start = 0; start < bytes.length; start += BASE64_SLICE)
    binary += String.fromCharCode(...bytes.subarray(start, start + BASE64_SLICE));
  return btoa(binary);
}

/** A WAV file of 16-bit mono PCM, in base64. */
export function encodeWav(samples: Float32Array, rate: number): string {
  const dataBytes = samples.length * 2;
  const bytes = new Uint8Array(HEADER_BYTES + dataBytes);
  const view = new DataView(bytes.buffer);
  const tag = (offset: number, name: string) => bytes.set(new TextEncoder().encode(name), offset);

  tag(0, 'RIFF');
  view.setUint32(4, HEADER_BYTES - 8 + dataBytes, true);
  tag(8, 'WAVEfmt ');
  view.setUint32(16, 16, true); // the size of the format block
  view.setUint16(20, 1, true); // PCM
  view.setUint16(22, 1, true); // channels
  view.setUint32(24, rate, true);
  view.setUint32(28, rate * 2, true); // bytes per second
  view.setUint16(32, 2, true); // bytes per sample
  view.setUint16(34, 16, true); // bits per sample
  tag(36, 'data');
  view.setUint32(40, dataBytes, true);

  samples.forEach((sample, index) => {
    const clamped = Math.max(-1, Math.min(1, sample));
    view.setInt16(HEADER_BYTES + index * 2, clamped * (clamped < 0 ? 0x8000 : 0x7fff), true);
  });
  return toBase64(bytes);
}
