import { expect, test } from 'vitest';
import { addAddresses, completeWith, proposeContacts } from './recipients';

const anna = { name: 'Anna "<La Chef>" Roy', email: 'anna@example.org' };
const annick = { name: null, email: 'annick@example.org' };
const zoe = { name: 'Zoé 😀 Éluard', email: 'zoe@example.org' };

test('typed copies keep each address once', () => {
  expect(addAddresses(['anna@example.org'], 'ANNA@example.org; Bob <bob@example.org>,mot bob@example.org')).toEqual([
    'anna@example.org',
    'bob@example.org',
  ]);
});

test.each([
  ['a', []],
  ['ANN', [anna, annick]],
  ['x@y.fr; chef', [anna]],
  ['"Anna" <anna@example.org>, ann', [annick]],
  ['😀', []],
  ['E\u0301lu', [zoe]],
  ['zoe\u0301', [zoe]],
])('proposals for "%s"', (text, proposals) => expect(proposeContacts(text, [anna, annick, zoe])).toEqual(proposals));

test('a chosen contact replaces the fragment, with a name that cannot leave its quotes', () => {
  expect(completeWith('x@y.fr, an', anna)).toBe('x@y.fr, "Anna La Chef Roy" <anna@example.org>, ');
});
