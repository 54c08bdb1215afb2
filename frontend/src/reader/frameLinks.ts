// WebKit runs none of the page's listeners inside a scriptless frame. There, a click becomes a request for a new
// window, which the native side refuses and reports as `link-clicked` with the address alone: the link is then
// looked up in the open mails. Other engines deliver the click itself.

import { listen } from '../bridge';
import { t } from '../i18n';
import { askConfirm, openLink } from '../ui';
import { checkLink, parseUrl } from './links';

const LINKS = 'a[href], area[href]';

const openMails = new Map<Document, { spam: boolean }>();

const visibleText = (link: HTMLElement) => link.innerText ?? link.textContent ?? '';

async function followLink(address: string, links: HTMLAnchorElement[]) {
  const spam = links.some((link) => openMails.get(link.ownerDocument)?.spam);
  const verdict = checkLink(address, links.map(visibleText), spam);
  if (verdict.kind === 'ignore') return;
  if (verdict.kind === 'spam' || verdict.kind === 'mismatch') {
    const text = t(verdict.kind === 'spam' ? 'reader.linkSpam' : 'reader.linkMismatch', verdict);
    if (!(await askConfirm({ title: t('reader.linkTitle'), text, confirm: t('reader.openAnyway'), danger: true })))
      return;
  }
  await openLink(address);
}

function onReportedClick({ url }: { url: string }) {
  const links = [...openMails.keys()].flatMap((mail) => [...mail.querySelectorAll<HTMLAnchorElement>(LINKS)]);
  const clicked = parseUrl(url);
  const exact = links.filter((link) => link.href === clicked?.href);
  // Should the two sides spell an address differently, every link to its host answers for it.
  const candidates = exact.length > 0 ? exact : links.filter((link) => link.host === clicked?.host);
  if (candidates.length > 0) void followLink(url, candidates);
}

function onDirectClick(event: MouseEvent) {
  const link = (event.target as Element).closest<HTMLAnchorElement>(LINKS);
  if (!link) return;
  event.preventDefault();
  if (event.button <= 1) void followLink(link.href, [link]);
}

let stopListening: (() => void) | undefined;

/** Puts a mail's links under the link check, until the returned function is called. */
export function guardLinks(mail: Document, spam: boolean) {
  if (openMails.size === 0) stopListening = listen('link-clicked', onReportedClick);
  openMails.set(mail, { spam });
  for (const link of mail.querySelectorAll(LINKS)) link.setAttribute('target', '_blank');
  mail.addEventListener('click', onDirectClick);
  mail.addEventListener('auxclick', onDirectClick);
  return () => {
    openMails.delete(mail);
    if (openMails.size === 0) stopListening?.();
  };
}
