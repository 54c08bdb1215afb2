import type { Address } from '../bridge';
import { HUES, tint } from './hues';

const AVATAR_HUES = ['teal', 'blue', 'indigo', 'violet', 'pink', 'orange', 'amber', 'green', 'cyan'] as const;

function colorOf(email: string) {
  let hash = 0;
  for (const character of email) hash = (hash * 31 + character.charCodeAt(0)) >>> 0;
  return HUES[AVATAR_HUES[hash % AVATAR_HUES.length]!];
}

function initialsOf({ name, email }: Address) {
  // Composed first, and each initial with the marks that follow its letter: « É » may come as « E » and its accent.
  const plain = (name?.trim() || email.split('@')[0]!).normalize('NFC');
  const words = plain.match(/[\p{L}\p{N}][\p{L}\p{M}\p{N}']*/gu) ?? ['?'];
  return words
    .slice(0, 2)
    .map((word) => word.match(/^.\p{M}*/u)![0])
    .join('')
    .toUpperCase();
}

export function Avatar({ address, size = 32 }: { address: Address; size?: number }) {
  return (
    <span
      className="pv-avatar pv-tinted"
      style={{ ...tint(colorOf(address.email)), fontSize: size * 0.38, width: size, height: size }}
      aria-hidden
    >
      {initialsOf(address)}
    </span>
  );
}

/** A brand's logo: one path on a 24-unit square, in the form of the simple-icons package. */
export interface Logo {
  path: string;
  hex: string;
}

export function BrandLogo({ logo, size = 18 }: { logo: Logo; size?: number }) {
  return (
    <svg viewBox="0 0 24 24" width={size} height={size} fill={`#${logo.hex}`} aria-hidden>
      <path d={logo.path} />
    </svg>
  );
}

export interface Brand {
  name: string;
  logo?: Logo;
}

/** The brand's logo on a tile, or its initial. */
export function BrandMark({ brand: { name, logo } }: { brand: Brand }) {
  return (
    <span className="pv-card-icon pv-tinted" style={tint(logo ? `#${logo.hex}` : HUES.slate)} aria-hidden>
      {logo ? <BrandLogo logo={logo} size={20} /> : name[0]}
    </span>
  );
}
