import type { EmailMessage } from '../bridge';

const FILE_EXTENSIONS = new Set(
  'pdf doc docx xls xlsx ppt pptx odt ods txt csv jpg jpeg png gif webp heic zip rar mp3 mp4 mov eml ics'.split(' '),
);
const DOMAIN_TEXT = /^(https?:\/\/)?((?:[\p{L}\p{N}-]+\.)+(\p{L}{2,}))(?::\d+)?(?:[/?#]\S*)?$/iu;

export function parseUrl(address: string): URL | null {
  try {
    return new URL(address);
  } catch {
    return null;
  }
}

const siteOf = (url: URL) => url.hostname.replace(/^www\./, '');

/** The site that a link's text claims to lead to, if it reads as an address. */
function shownSite(text: string): string | null {
  // Invisible characters, full-width forms and the ideographic full stop would hide the claim from the pattern,
  // but neither from the reader nor from an address, which reads that stop as a dot.
  const plain = text
    .normalize('NFKC')
    .replace(/\p{Cf}/gu, '')
    .replace(/\u3002/g, '.');
  // A site named at the end of a sentence keeps its full stop.
  const [, scheme, host, ending = ''] = DOMAIN_TEXT.exec(plain.trim().replace(/\.$/, '')) ?? [];
  if (!host || (!scheme && FILE_EXTENSIONS.has(ending.toLowerCase()))) return null;
  const url = parseUrl(`https://${host}`);
  return url && siteOf(url);
}

const related = (a: string, b: string) => a === b || a.endsWith(`.${b}`) || b.endsWith(`.${a}`);

export type LinkVerdict =
  { kind: 'open' | 'ignore' } | { kind: 'spam'; real: string } | { kind: 'mismatch'; shown: string; real: string };

/** What to do with a click on `address`. `texts` are those of the links that lead there. */
export function checkLink(address: string, texts: string[], spam: boolean): LinkVerdict {
  const url = parseUrl(address);
  if (url?.protocol === 'mailto:') return { kind: 'open' };
  if (url?.protocol !== 'https:' && url?.protocol !== 'http:') return { kind: 'ignore' };
  const real = siteOf(url);
  // What comes before an @ in the address is a user name that no site checks, yet it reads as the site to the user.
  const claims = [...texts, url.username];
  const shown = claims.map(shownSite).find((site) => site && !related(site, real));
  if (shown) return { kind: 'mismatch', shown, real };
  return spam ? { kind: 'spam', real } : { kind: 'open' };
}

export function unsubscribeAddress({ headers }: EmailMessage): string | undefined {
  const header = headers.find(([name]) => name.toLowerCase() === 'list-unsubscribe')?.[1] ?? '';
  const addresses = [...header.matchAll(/<([^>]+)>/g)].map((match) => match[1]!.replace(/\s/g, ''));
  return (
    addresses.find((address) => /^https:/i.test(address)) ?? addresses.find((address) => /^mailto:/i.test(address))
  );
}
