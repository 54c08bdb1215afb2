import { expect, test } from 'vitest';
import senderCases from '../../../../tests/data/shown_sender_cases.json';
import { makeRow } from '../../bridge/demo/rows';
import { displayName, reusingKnownRows } from './mail';
import { filterLines } from './search';
import { soloConversation } from './threads';

test('a reload keeps the objects that did not change, and misses no change', () => {
  const known = [makeRow(), makeRow(), makeRow(), makeRow()];
  expect(reusingKnownRows(structuredClone(known), known)).toBe(known);

  const fresh = structuredClone(known);
  fresh[1]!.signals.push('first_contact');
  fresh[2]!.email.to[0]!.name = null;
  const rows = reusingKnownRows(fresh.slice(0, 3), known);
  expect(rows).toEqual(fresh.slice(0, 3));
  expect(rows[0]).toBe(known[0]);
  expect(rows[1]!.email).toBe(known[1]!.email);
});

test('a search narrows as it is typed, and widens again as it is erased', () => {
  const lines = ['École du bois', 'Écoute'].map((subject) => soloConversation(makeRow({ subject })));
  const counts = ['eco', 'ecole', 'ecole fer', 'ecole', 'éco'].map((query) => filterLines(lines, query).length);
  expect(counts).toEqual([2, 1, 0, 1, 2]);
});

test('a sender whose name holds an address of its own is shown by its address, as the native side shows it', () => {
  for (const { name, email, shown } of senderCases) expect(displayName({ name, email }), `${name}`).toBe(shown);
});
