import { act } from '@testing-library/react';
import { expect, test, vi } from 'vitest';
import type { AccountConfig, ScheduledItem } from '../bridge';
import { WORK } from '../bridge/demo/rows';
import { announce } from '../lib/pageEvents';
import { fakeHost } from '../testing/fakeHost';
import { mailbox } from './state';
import { startMailbox } from './subscriptions';

test('removing an account shows its scheduled sends given up at once', async () => {
  vi.useFakeTimers();
  const waiting = { id: 1, account_id: WORK, error: null } as ScheduledItem;
  const givenUp = { ...waiting, error: 'le compte de cet envoi a été retiré de Plivet' } as ScheduledItem;
  let accounts = [{ id: WORK, email: WORK } as AccountConfig];
  let scheduled = [waiting];
  fakeHost({ list_accounts: () => accounts, list_scheduled: () => scheduled });
  const settle = () => act(() => vi.advanceTimersByTimeAsync(0));

  startMailbox();
  await settle();
  expect(mailbox().scheduled).toEqual([waiting]);

  [accounts, scheduled] = [[], [givenUp]];
  announce('plivet:accounts-changed');
  await settle();
  expect(mailbox().accounts).toEqual([]);
  expect(mailbox().scheduled).toEqual([givenUp]);
  vi.useRealTimers();
});
