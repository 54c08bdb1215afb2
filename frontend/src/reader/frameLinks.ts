// WebKit runs none of the page's listeners inside a scriptless frame. There, a click becomes a request for a new
// window, which the native side refuses and reports as `link-clicked` with the address alone: the link is then
// looked up in the open mails. Other engines deliver the click itself.

import { listen } from '../bridge';
import { t } from '../i18n';
import { askConfirm, openLink } from '../ui';
import { checkLink, parseUrl } from './links';

const LINKS = 'a[href], area[href]';

const openMails = new Map<HTMLIFrameElement, { spam: boolean }>();

const CONTENT_PIECE = /"((?:[^"\\]|\\.)*)"|'((?:[^'\\]|\\.)*)'|attr\(\s*([\w-]+)\s*\)/g;

/** Text under a pixel high cannot be read, let alone a domain in it. */
const isHidden = ({ display, visibility, fontSize }: CSSStyleDeclaration) =>
  display === 'none' || visibility !== 'visible' || parseFloat(fontSize) < 1;

/** The text that style adds before or after an element. */
function generatedText(element: Element, pseudo: '::before' | '::after', view: Window) {
  const style = view.getComputedStyle(element, pseudo);
  if (isHidden(style)) return '';
  let text = '';
  for (const [, double, single, attribute] of style.content.matchAll(CONTENT_PIECE)) {
    text += attribute ? (element.getAttribute(attribute) ?? '') : (double ?? single ?? '').replace(/\\(.)/gs, '$1');
  }
  return text;
}

/**
 * What style shows of a link, which its text alone does not tell: style can write text around its elements and
 * hide some of their own, for instance a part that would keep the rest from reading as an address.
 */
function styledText(link: Element, view: Window) {
  const pieces: string[] = [];
  // Without recursion: the link can hold more levels than the stack.
  const pending: (Node | string)[] = [link];
  while (pending.length > 0) {
    const next = pending.pop()!;
    if (typeof next === 'string') {
      pieces.push(next);
    } else if (next.nodeType === Node.TEXT_NODE) {
      if (next.parentElement && !isHidden(view.getComputedStyle(next.parentElement))) pieces.push(next.textContent!);
    } else if (next.nodeType === Node.ELEMENT_NODE) {
      const element = next as Element;
      const { display } = view.getComputedStyle(element);
      if (display === 'none') continue;
      const flows = (display.startsWith('inline') || display === 'contents') && element.localName !== 'br';
      const edge = flows ? '' : '\n';
      pieces.push(edge, generatedText(element, '::before', view));
      pending.push(edge, generatedText(element, '::after', view), ...[...element.childNodes].reverse());
    }
  }
  return pieces.join('').replace(/\s+/g, ' ');
}

/** Both what the link holds as text and what style shows of it, since either can claim an address. */
function shownTexts(link: HTMLElement) {
  const text = link.innerText ?? link.textContent ?? '';
  const view = link.ownerDocument.defaultView;
  return view ? [text, styledText(link, view)] : [text];
}

/** Whether the link is in the document that a spam mail's frame shows. */
function inSpam(link: Element) {
  const frame = link.ownerDocument.defaultView?.frameElement;
  return frame instanceof HTMLIFrameElement && !!openMails.get(frame)?.spam;
}

/** "//host/path" leads to that host on the web, though the frame reads it on the page's own scheme. */
function webAddress(address: string, links: Element[]) {
  const schemeless = links.every((link) => link.getAttribute('href')?.startsWith('//'));
  return schemeless ? `https:${address.slice(address.indexOf(':') + 1)}` : address;
}

async function followLink(clicked: string, links: HTMLAnchorElement[]) {
  const address = webAddress(clicked, links);
  const verdict = checkLink(address, links.flatMap(shownTexts), links.some(inSpam));
  if (verdict.kind === 'ignore') return;
  if (verdict.kind === 'spam' || verdict.kind === 'mismatch') {
    const text = t(verdict.kind === 'spam' ? 'reader.linkSpam' : 'reader.linkMismatch', verdict);
    if (!(await askConfirm({ title: t('reader.linkTitle'), text, confirm: t('reader.openAnyway'), danger: true })))
      return;
  }
  await openLink(address);
}

function onReportedClick({ url }: { url: string }) {
  // The documents that the frames show now, loaded or not: a click can come before a frame's load.
  const links = [...openMails.keys()].flatMap((frame) => [
    ...(frame.contentDocument?.querySelectorAll<HTMLAnchorElement>(LINKS) ?? []),
  ]);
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

// A link with a target of its own would navigate the frame, which the page's content policy refuses. The mail's
// document is written without such targets; this holds for any other document that the frame is given.
function guardDocument(mail: Document) {
  for (const link of mail.querySelectorAll(LINKS)) link.setAttribute('target', '_blank');
  mail.addEventListener('click', onDirectClick);
  mail.addEventListener('auxclick', onDirectClick);
}

/**
 * Puts the links of the mail that `frame` shows under the link check, until the returned function is called. A
 * click that the window reports is checked against the document shown at that moment, loaded or not; the document
 * itself is guarded at each load, which waits for every picture.
 */
export function guardLinks(frame: HTMLIFrameElement, spam: boolean) {
  if (openMails.size === 0) stopListening = listen('link-clicked', onReportedClick);
  openMails.set(frame, { spam });
  const onLoad = () => frame.contentDocument && guardDocument(frame.contentDocument);
  onLoad();
  frame.addEventListener('load', onLoad);
  return () => {
    frame.removeEventListener('load', onLoad);
    openMails.delete(frame);
    if (openMails.size === 0) stopListening?.();
  };
}
