import {
  siGandi,
  siGmx,
  siGoogle,
  siHostinger,
  siIcloud,
  siInfomaniak,
  siIonos,
  siOrange,
  siOvh,
  siProtonmail,
  siZoho,
} from 'simple-icons';
import type { AccountConfig } from '../bridge';
import type { Logo } from '../ui';

export const GOOGLE_LOGO: Logo = siGoogle;
export const MICROSOFT_LOGO: Logo = {
  hex: '0078d4',
  path: 'M1 1h10.4v10.4H1zm11.6 0H23v10.4H12.6zM1 12.6h10.4V23H1zm11.6 0H23V23H12.6z',
};

/** In the order they are tried. `markers` are whole labels, or runs of them, of the IMAP host or the address's domain. */
const BRANDS = {
  google: { name: 'Gmail', logo: GOOGLE_LOGO, markers: ['google', 'gmail', 'googlemail'] },
  outlook: { name: 'Outlook', logo: MICROSOFT_LOGO, markers: ['outlook', 'office365', 'hotmail', 'live'] },
  ovh: { name: 'OVHcloud', logo: siOvh, markers: ['ovh'] },
  hostinger: { name: 'Hostinger', logo: siHostinger, markers: ['hostinger'] },
  icloud: { name: 'iCloud', logo: siIcloud, markers: ['icloud', 'mail.me.com'] },
  proton: { name: 'Proton Mail', logo: siProtonmail, markers: ['proton', 'protonmail'] },
  zoho: { name: 'Zoho Mail', logo: siZoho, markers: ['zoho', 'zohomail'] },
  ionos: { name: 'IONOS', logo: siIonos, markers: ['ionos', '1and1'] },
  infomaniak: { name: 'Infomaniak', logo: siInfomaniak, markers: ['infomaniak'] },
  gandi: { name: 'Gandi', logo: siGandi, markers: ['gandi'] },
  orange: { name: 'Orange', logo: siOrange, markers: ['orange', 'wanadoo'] },
  gmx: { name: 'GMX', logo: siGmx, markers: ['gmx'] },
};

export function accountBrand({ oauth, imap, email }: AccountConfig): { name: string; logo: Logo } | undefined {
  if (oauth) return oauth === 'google' ? BRANDS.google : BRANDS.outlook;
  // Whole labels: a domain of its own such as « orangerie.fr » is no more Orange than « gandini.it » is Gandi.
  const names = [imap.host, email.split('@').at(-1) ?? ''].map((name) => `.${name.toLowerCase()}.`);
  return Object.values(BRANDS).find(({ markers }) =>
    markers.some((marker) => names.some((name) => name.includes(`.${marker}.`))),
  );
}
