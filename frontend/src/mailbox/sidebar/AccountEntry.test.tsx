import { act, fireEvent, render, screen } from '@testing-library/react';
import { expect, test } from 'vitest';
import { fakeHost } from '../../testing/fakeHost';
import { testAccount } from '../../testing/accounts';
import { ContextMenu } from '../../ui';
import { AccountEntry } from './AccountEntry';

test.each([
  ['Enter', [{ id: 'lea@example.org', label: 'Perso' }]],
  ['Escape', []],
])('a rename ended with %s leaves the focus on the account, where the keys carry on', async (key, renamed) => {
  const host = fakeHost();
  const account = testAccount('lea@example.org');
  render(
    <>
      <AccountEntry account={account} unseen={0} current={false} />
      <ContextMenu />
    </>,
  );

  fireEvent.click(screen.getByRole('button', { name: `Options de ${account.label}` }));
  await act(async () => fireEvent.click(await screen.findByRole('menuitem', { name: 'Renommer' })));
  const field = screen.getByRole('textbox', { name: 'Nom du compte' });
  expect(document.activeElement).toBe(field);
  fireEvent.change(field, { target: { value: 'Perso' } });
  await act(async () => fireEvent.keyDown(field, { key }));

  expect(screen.queryByRole('textbox')).toBeNull();
  expect(document.activeElement).toBe(screen.getByRole('button', { name: account.label }));
  expect(host.sent('rename_account')).toEqual(renamed);
});
