export const escapeHtml = (text: string) => text.replace(/[&<>"]/g, (character) => `&#${character.charCodeAt(0)};`);

/** A document for `HtmlFrame`. The policy comes first, so that nothing in `body` is read without it. */
export const framedDocument = (policy: string, style: string, body: string) =>
  `<!doctype html><html><head><meta charset="utf-8"><meta http-equiv="Content-Security-Policy" content="${policy}">` +
  `<base target="_blank"><style>body{display:flow-root;margin:0}${style}</style></head><body>${body}</body></html>`;
