import { readdirSync, readFileSync } from 'node:fs';
import { expect, test } from 'vitest';
import { api } from '.';
import { fakeHost } from '../testing/fakeHost';
import { commands } from './commands';

const NATIVE_TABLE = '../src/app/bridge';

/** The rows `command("name", Kind, body, "key", …)` of the native table, as argument keys by name. */
function nativeCommands() {
  const files = readdirSync(NATIVE_TABLE).filter((name) => name.endsWith('_commands.cpp'));
  const source = files.map((name) => readFileSync(`${NATIVE_TABLE}/${name}`, 'utf8')).join('\n');
  const rows = source.matchAll(/\bcommand\(\s*"(\w+)",[^]*?((?:,\s*"\w+")*)\),?\s*(?=command\(|\/\/|\};)/g);
  return Object.fromEntries([...rows].map(([, name, keys]) => [name!, keys!.match(/\w+/g) ?? []]));
}

test('the page and the native side know the same commands, with the same argument keys', () => {
  const declared = Object.fromEntries(Object.entries(commands).map(([name, { keys }]) => [name, keys]));
  expect(declared).toEqual(nativeCommands());
  expect(Object.keys(declared)).toHaveLength(126);
});

test('arguments travel under their keys, a missing one as null', async () => {
  const host = fakeHost();
  await api.markSeen('anna', undefined, 7, false);
  expect(host.sent('mark_seen')).toEqual([{ accountId: 'anna', folder: null, uid: 7, seen: false }]);
});
