import { escapeHtml, framedDocument } from '../lib/html';

const LINK_COLOR = '#1a55c4';

const POLICY = "default-src 'none'; img-src data:; style-src 'unsafe-inline'";
const STYLE = `body { padding: 12px 14px; font: 14px/1.5 Arial, Helvetica, sans-serif; color: #1d2433; overflow-wrap: break-word; }
  a { color: ${LINK_COLOR}; pointer-events: none; } img { max-width: 100%; }`;

/** The signature as its readers will see it, under a few lines of mail when `sample` is given. */
export function signatureHtmlDocument(html: string, sample?: string): string {
  const mail = sample ? `<div>${escapeHtml(sample).replaceAll('\n', '<br>')}</div><div><br></div>` : '';
  return framedDocument(POLICY, STYLE, `${mail}<div class="plivet-signature">${html}</div>`);
}

/** Turns what the user typed into a link's address. */
export function normalizeLink(typed: string): string {
  const address = typed.trim();
  if (/^(https?|mailto|tel):/i.test(address)) return address;
  if (/^[^\s@/]+@[^\s@/]+\.[^\s@/]+$/.test(address)) return `mailto:${address}`;
  if (/^\+?[\d\s.()-]{6,}$/.test(address)) return `tel:${address.replace(/[^\d+]/g, '')}`;
  return `https://${address}`;
}

export const linkHtml = (address: string, text = address.replace(/^(https?:\/\/|mailto:|tel:)/i, '')) =>
  `<a href="${escapeHtml(address)}" style="color:${LINK_COLOR};text-decoration:none">${escapeHtml(text)}</a>`;

const isBlank = (node: Node) =>
  !node.textContent?.trim() && !(node instanceof Element && node.matches('img, hr, :has(img, hr)'));

function removeSlot(slot: Element) {
  const cell = slot.closest('td');
  const row = cell?.closest('tr');
  slot.remove();
  if (cell && isBlank(cell)) cell.remove();
  if (row && row.cells.length === 0) row.remove();
}

function trimEnd(parent: Node) {
  while (parent.lastChild && isBlank(parent.lastChild)) parent.lastChild.remove();
  const last = parent.lastChild;
  if (last instanceof Text) last.data = last.data.trimEnd();
  else if (last instanceof Element && last.matches('div, p')) trimEnd(last);
}

/** The editor's content without what only serves editing: unfilled slots, marks, trailing empty lines. */
export function cleanSignature(html: string): string {
  const { body } = new DOMParser().parseFromString(`<body>${html}`, 'text/html');
  body.querySelectorAll('.pv-slot').forEach(removeSlot);
  for (const element of body.querySelectorAll('*')) {
    element.classList.remove('pv-selected');
    if (element.classList.length === 0) element.removeAttribute('class');
    element.removeAttribute('contenteditable');
  }
  trimEnd(body);
  return body.innerHTML;
}
