import type { CSSProperties } from 'react';

export const HUES = {
  red: '#c43b23',
  orange: '#ea580c',
  amber: '#d97706',
  lime: '#65a30d',
  green: '#16a34a',
  teal: '#0d9488',
  cyan: '#0891b2',
  blue: '#2563eb',
  indigo: '#4f46e5',
  violet: '#7c3aed',
  pink: '#db2777',
  slate: '#64748b',
  gray: '#78716c',
};

/** Sets `--tint`, from which chips, avatars and tiles mix their own shades. */
export const tint = (color: string | null | undefined) => (color ? ({ '--tint': color } as CSSProperties) : undefined);
