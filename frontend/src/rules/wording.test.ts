import { expect, test } from 'vitest';
import { isNewPath } from './wording';

test.each([
  ['Clients › ACME', false],
  [' clients / acme ', false],
  ['Clients / E\u0301ve\u0300nements', false],
  ['Clients / Devis', true],
  [' / ', false],
])('the path "%s" makes a new folder: %s', (path, made) =>
  expect(isNewPath(path, ['Clients / ACME', 'Clients / Évènements'])).toBe(made),
);
