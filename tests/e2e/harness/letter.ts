import { randomUUID } from 'node:crypto';

/** A mail to put on the server. Addresses are written "Name <address>", or bare. */
export interface Letter {
  subject: string;
  from?: string;
  to?: string;
  date?: Date;
  text?: string;
  html?: string;
  files?: Record<string, string>;
  /** PNG pictures that the html names by cid:, under their names. */
  pictures?: Record<string, Buffer>;
  headers?: Record<string, string>;
  /** As IMAP spells it. The inbox by default. */
  folder?: string;
  seen?: boolean;
}

const base64 = (text: string | Buffer) => Buffer.from(text).toString('base64');
const encoded = (text: string) => (/^[ -~]*$/.test(text) ? text : `=?UTF-8?B?${base64(text)}?=`);
const mailbox = (address: string) => address.replace(/^.+(?= <)/, encoded);

const leaf = (type: string, content: string | Buffer) =>
  `Content-Type: ${type}\r\nContent-Transfer-Encoding: base64\r\n\r\n${base64(content).replace(/.{76}/g, '$&\r\n')}`;

function multipart(kind: string, parts: string[]) {
  if (parts.length === 1) return parts[0];
  const body = parts.map((part) => `--${kind}\r\n${part}\r\n`).join('');
  return `Content-Type: multipart/${kind}; boundary=${kind}\r\n\r\n${body}--${kind}--`;
}

export function toMime({
  subject,
  from,
  to,
  date,
  text,
  html,
  files = {},
  pictures = {},
  headers,
}: Letter & { from: string; to: string }) {
  const fields = {
    From: mailbox(from),
    To: mailbox(to),
    Subject: encoded(subject),
    Date: (date ?? new Date()).toUTCString(),
    'Message-ID': `<${randomUUID()}@example.test>`,
    'MIME-Version': '1.0',
    ...headers,
  };
  const forms = [
    ...(text || !html ? [leaf('text/plain; charset=utf-8', text ?? 'Bonjour')] : []),
    ...(html ? [leaf('text/html; charset=utf-8', html)] : []),
  ];
  const attachments = Object.entries(files).map(
    ([name, content]) =>
      `Content-Disposition: attachment; filename="${encoded(name)}"\r\n${leaf('application/octet-stream', content)}`,
  );
  const head = Object.entries(fields).map(([name, value]) => `${name}: ${value}\r\n`);
  const inline = Object.entries(pictures).map(
    ([name, bytes]) => `Content-ID: <${name}>\r\n${leaf('image/png', bytes)}`,
  );
  const body = multipart('related', [multipart('alternative', forms)!, ...inline])!;
  return `${head.join('')}${multipart('mixed', [body, ...attachments])}\r\n`;
}
