import { act, fireEvent, render, screen } from '@testing-library/react';
import { expect, onTestFinished, test } from 'vitest';
import { makeRow } from '../bridge/demo/rows';
import { fakeHost } from '../testing/fakeHost';
import { Questions } from '../ui';
import { guardLinks } from './frameLinks';
import { checkLink, unsubscribeAddress } from './links';
import { mailHtmlDocument } from './mailDocument';

test.each([
  ['www.mabanque.fr', 'https://piege.example/login', 'mismatch'],
  ['https://mabanque.fr/compte', 'https://mabanque.fr.piege.example/', 'mismatch'],
  ['mabanque.fr', 'https://mabanque.fr@piege.example/', 'mismatch'],
  ['https://mabanque.fr@piege.example/', 'https://mabanque.fr@piege.example/', 'mismatch'],
  ['Mon compte', 'https://www.mabanque.fr:x@piege.example/', 'mismatch'],
  ['Mon compte', 'https://client@mabanque.fr/', 'open'],
  ['mabanque.fr', 'https://pasmabanque.fr/', 'mismatch'],
  ['maban\u200bque.fr', 'https://piege.example/', 'mismatch'],
  ['www\uff0emabanque\u3002fr', 'https://piege.example/', 'mismatch'],
  ['\uff4d\uff41\uff42\uff41\uff4e\uff51\uff55\uff45.fr\uff0fcompte', 'https://piege.example/', 'mismatch'],
  ['mabanque.fr.', 'https://piege.example/', 'mismatch'],
  ['mabanque.fr.', 'https://mabanque.fr/', 'open'],
  ['MaBanque.fr', 'https://clients.mabanque.fr/', 'open'],
  ['clients.mabanque.fr', 'https://www.mabanque.fr/', 'open'],
  ['café.fr', 'https://xn--caf-dma.fr/', 'open'],
  ['facture.pdf', 'https://fichiers.example/1', 'open'],
  ['Voir mon compte', 'https://piege.example/', 'open'],
  ['mabanque.fr', 'mailto:a@piege.example', 'open'],
  ['Cliquez', 'javascript:alert(1)', 'ignore'],
  ['Cliquez', 'file:///etc/passwd', 'ignore'],
])('"%s" leading to %s: %s', (text, address, kind) => expect(checkLink(address, [text], false).kind).toBe(kind));

test('any web link of a spam mail asks first', () => {
  expect(checkLink('https://www.site.example/', ['ici'], true)).toEqual({ kind: 'spam', real: 'site.example' });
});

test('a click reported by the window is checked against the link in the mail', async () => {
  const host = fakeHost();
  render(<Questions />);
  const html =
    '<a href="https://piege.example">mabanque.fr</a><a href="https://site.example/a">Lire</a>' +
    '<a href="//site.example/b">Suite</a>';
  const frame = document.body.appendChild(document.createElement('iframe'));
  onTestFinished(guardLinks(frame, false));
  // What the frame shows is read at each click, so content that came after the guard began is checked too.
  frame.contentDocument!.body.innerHTML = html;
  const report = (url: string) => act(async () => host.emit('link-clicked', { url }));

  await report('https://absent.example/');
  await report('https://piege.example/');
  screen.getByText(/affiche « mabanque.fr » mais mène en réalité vers « piege.example »/);
  expect(host.sent('shell:open_url')).toEqual([]);

  await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Ouvrir quand même' })));
  await report('https://site.example/a');
  // The frame reads a link without a scheme on the page's own, yet it leads to the web.
  await report(frame.contentDocument!.links[2]!.href);
  expect(host.sent('shell:open_url')).toEqual([
    { url: 'https://piege.example/' },
    { url: 'https://site.example/a' },
    { url: 'https://site.example/b' },
  ]);
});

test("a mail's links keep no target of their own, which would keep them from opening", () => {
  const html = '<a href="https://a.example/" target="_self" rel="noopener noreferrer">a</a><abbr title="x">';
  const document = new DOMParser().parseFromString(mailHtmlDocument(html), 'text/html');
  expect(document.querySelector('a')!.outerHTML).toBe('<a href="https://a.example/" rel="noopener noreferrer">a</a>');
  expect(document.querySelector('base')!.target).toBe('_blank');
});

test.each([
  ['<mailto:stop@a.example>, <https://a.example/stop>', 'https://a.example/stop'],
  ['<http://a.example/stop>, <mailto:stop@a.example>', 'mailto:stop@a.example'],
  ['<file:///etc/passwd>', undefined],
])('unsubscribing with %s', (header, address) => {
  expect(unsubscribeAddress(makeRow({ headers: [['list-unsubscribe', header]] }).email)).toBe(address);
});
