import { t } from '../i18n';
import { readAsDataUrl } from '../ui';

const LONGEST_SIDE = 640;
const JPEG_QUALITY = 0.88;

/** Judged on one pixel in seven. */
function isOpaque(pixels: Uint8ClampedArray) {
  for (let alpha = 3; alpha < pixels.length; alpha += 4 * 7) if (pixels[alpha]! < 250) return false;
  return true;
}

/** A picture light enough to travel with every mail: scaled down, and JPEG when it is opaque and that is shorter. */
export async function fitImage(file: File): Promise<{ url: string; width: number }> {
  if (!file.type.startsWith('image/')) throw new Error(t('sig.notImage'));
  const image = new Image();
  image.src = await readAsDataUrl(file);
  await image.decode().catch(() => Promise.reject(new Error(t('sig.notImage'))));

  const scale = Math.min(1, LONGEST_SIDE / Math.max(image.naturalWidth, image.naturalHeight));
  const width = Math.max(1, Math.round(image.naturalWidth * scale));
  const height = Math.max(1, Math.round(image.naturalHeight * scale));
  const canvas = Object.assign(document.createElement('canvas'), { width, height });
  const context = canvas.getContext('2d')!;
  context.drawImage(image, 0, 0, width, height);

  const png = canvas.toDataURL('image/png');
  const jpeg = isOpaque(context.getImageData(0, 0, width, height).data)
    ? canvas.toDataURL('image/jpeg', JPEG_QUALITY)
    : png;
  return { url: jpeg.length < png.length ? jpeg : png, width };
}
