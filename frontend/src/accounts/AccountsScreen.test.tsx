import { act, render, screen } from '@testing-library/react';
import { expect, test } from 'vitest';
import type { AccountOverview } from '../bridge';
import { testAccount } from '../testing/accounts';
import { fakeHost } from '../testing/fakeHost';
import { AccountsScreen } from './AccountsScreen';

test('the account cards follow each update of the inbox, and only those', async () => {
  const email = 'zoe@example.org';
  const account: AccountOverview = { ...testAccount(email), messages: 0, last_sync: null };
  const host = fakeHost({ accounts_overview: () => [account] });
  render(<AccountsScreen />);
  await screen.findByText(/0 mail · dernier tri : jamais/);

  account.messages = 300;
  await act(async () => host.emit('sync-progress', { account_id: email, stage: 'done', done: 300, total: 300 }));
  expect(host.sent('accounts_overview')).toHaveLength(1);
  await act(async () => host.emit('inbox-updated', 0));
  await screen.findByText(/300 mails/);

  account.messages = 299;
  await act(async () => host.emit('mail-filed', email));
  await screen.findByText(/299 mails/);
  expect(host.sent('accounts_overview')).toHaveLength(3);
});
