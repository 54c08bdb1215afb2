import { render } from '@testing-library/react';
import { expect, test } from 'vitest';
import { makeRow, sortedAs, WORK } from '../bridge/demo/rows';
import { fakeHost } from '../testing/fakeHost';
import { listing } from './listing';
import { rowKey } from './model/mail';
import { handleShortcut, SEARCH_FIELD_ID } from './shortcuts';
import { mailbox, useMailbox } from './state';

const press = (key: string, shiftKey = false) => {
  const event = new KeyboardEvent('keydown', { key, shiftKey, cancelable: true });
  handleShortcut(event);
  return event.defaultPrevented;
};

test('a key pressed with Shift is another key, unless Shift only typed its character', () => {
  const host = fakeHost();
  const rows = [1, 2, 3].map((uid) =>
    makeRow({ account_id: WORK, message_id: `<${uid}@x>`, subject: `Devis ${uid}` }, { uid, ...sortedAs('meeting') }),
  );
  useMailbox.setState({ ...useMailbox.getInitialState(), rows }, true);
  const [first, second] = listing().lines;
  useMailbox.setState({ selectedKey: rowKey(first!.lead) });
  render(<input id={SEARCH_FIELD_ID} aria-label="Rechercher" />);

  const cases: [key: string, shift: boolean, taken: boolean][] = [
    ['ArrowDown', true, false],
    ['J', true, false],
    ['Delete', true, false],
    ['D', true, false],
    ['/', true, true],
  ];
  for (const [key, shift, taken] of cases) expect([key, press(key, shift)]).toEqual([key, taken]);
  expect(document.activeElement?.id).toBe(SEARCH_FIELD_ID);
  (document.activeElement as HTMLElement).blur();
  expect(mailbox().selectedKey).toBe(rowKey(first!.lead));
  expect(host.commands().filter((command) => /trash|handled/.test(command))).toEqual([]);

  expect(press('ArrowDown')).toBe(true);
  expect(mailbox().selectedKey).toBe(rowKey(second!.lead));
});
