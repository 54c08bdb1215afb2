import { expect, test } from 'vitest';
import type { AccountConfig } from '../bridge';
import { cleanSignature, normalizeLink } from './html';
import { ownerName, templateHtml, TEMPLATES } from './templates';

test.each([
  ['+33 6 12.34-56 78', 'tel:+33612345678'],
  ['anna@example.org', 'mailto:anna@example.org'],
  [' example.org/@anna ', 'https://example.org/@anna'],
  ['HTTP://example.org', 'HTTP://example.org'],
  ['javascript:alert(1)', 'https://javascript:alert(1)'],
])('the link "%s"', (typed, address) => expect(normalizeLink(typed)).toBe(address));

test.each([
  ['<div>Anna&nbsp;<br></div><p><br></p><br>&nbsp; ', '<div>Anna</div>'],
  ['<div>Anna</div><div><img class="pv-selected" src="data:,"></div>', '<div>Anna</div><div><img src="data:,"></div>'],
  ['<table><tr><td><span class="pv-slot">Logo</span></td></tr></table>', ''],
])('cleaning %s', (html, cleaned) => expect(cleanSignature(html)).toBe(cleaned));

test.each(TEMPLATES)('the %s template leaves no slot or empty cell, and escapes the name', (template) => {
  const html = cleanSignature(
    templateHtml(template, { label: 'Anna <b>Roy', email: 'anna@example.org' } as AccountConfig),
  );
  expect(html).not.toMatch(/pv-slot|<td[^>]*><\/td>/);
  expect(html).toContain('Anna &lt;b&gt;Roy');
});

test.each([
  ['anna.roy.75@example.org', 'Anna Roy'],
  ['contact@example.org', 'Prénom Nom'],
])('the owner of %s', (email, name) => {
  expect(ownerName({ label: email, email })).toBe(name);
});
