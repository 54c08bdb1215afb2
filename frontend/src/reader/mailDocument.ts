import { framedDocument } from '../lib/html';

const POLICY = "default-src 'none'; img-src data:; style-src 'unsafe-inline'; font-src data:; form-action 'none'";

/** What the native side puts in place of a remote image that was not asked for. */
const PLACEHOLDER = 'data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7';

// The frame takes the height of the body, which therefore must not take the height of the frame.
const STYLE = `
  html, body { height: auto !important; min-height: 0 !important; }
  html { background: #fff; }
  body { padding: 18px 22px 22px; color: #1d2433; font: 14px/1.6 system-ui, sans-serif; overflow-wrap: break-word; }
  img { max-width: 100%; height: auto; }
  img[src$="#absent"] { display: none !important; }
  img[src="${PLACEHOLDER}"]:not([height]) { height: 0; }
  table { max-width: 100%; }
  td[width="50%"] { width: auto; }
  pre { white-space: pre-wrap; }
  a { color: #0b6b5e; }
  blockquote { margin: 8px 0; padding-left: 12px; border-left: 3px solid #d8dde6; color: #4a5468; }`;

// A link's own target would take it away from the document's (a new window), and the frame's content policy
// refuses to be navigated: such a link would do nothing. The sanitiser writes each attribute as name="value", with
// no quote inside, so this finds every one.
const LINK_TARGET = /(<a\b[^>]*?) target="[^"]*"/g;

export const mailHtmlDocument = (html: string) => framedDocument(POLICY, STYLE, html.replace(LINK_TARGET, '$1'));
