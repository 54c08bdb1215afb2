import { act } from '@testing-library/react';
import { expect, test, vi } from 'vitest';
import type { AccountConfig, MailRow, PassReport, ScheduledItem } from '../bridge';
import { HOME, makeRow, sortedAs, WORK } from '../bridge/demo/rows';
import { announce } from '../lib/pageEvents';
import { deferred, fakeHost } from '../testing/fakeHost';
import { openNeighbour, selectLine, toggleMarked } from './actions/navigation';
import { runPass } from './actions/passes';
import { listing, markedLines, selectedLine } from './listing';
import { rowKey } from './model/mail';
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

test('a multiple selection stays on the lines shown as mail comes and goes under it', async () => {
  vi.useFakeTimers();
  const [first, second, third] = [1, 2, 3].map((uid) => makeRow({}, { uid, ...sortedAs('meeting') }));
  let rows: MailRow[] = [first!, second!, third!];
  const host = fakeHost({ list_accounts: () => [{ id: WORK, email: WORK }], list_messages: () => rows });
  const settle = () => act(() => vi.advanceTimersByTimeAsync(0));
  const markedLeads = () => markedLines().map(({ lead }) => lead.uid);

  startMailbox();
  await settle();
  for (const line of listing().lines) toggleMarked(line);
  expect(mailbox().markedKeys).toHaveLength(3);

  // An answer to the first mail now leads its conversation, which is still the one marked.
  const answer = makeRow(
    { in_reply_to: first!.email.message_id, date: new Date().toISOString() },
    { uid: 4, seen: false, ...sortedAs('meeting') },
  );
  rows = [answer, ...rows];
  host.emit('inbox-updated');
  await settle();
  expect(mailbox().markedKeys).toContain(rowKey(answer));
  expect(markedLeads()).toEqual([4, 2, 3]);

  // Answered elsewhere, the third mail leaves the view and the marks.
  rows = rows.map((row) => (row === third ? { ...row, replied: true } : row));
  host.emit('inbox-updated');
  await settle();
  expect(markedLeads()).toEqual([4, 2]);

  rows = rows.filter((row) => row !== second);
  host.emit('inbox-updated');
  await settle();
  expect(mailbox().markedKeys).toEqual([]);
  expect(selectedLine()?.lead.uid).toBe(4);
  vi.useRealTimers();
});

test('once the selected mail has left the list, the next key opens the mail that was below it', async () => {
  vi.useFakeTimers();
  const received = (uid: number, hours: number) =>
    makeRow({ date: new Date(Date.now() - hours * 3_600_000).toISOString() }, { uid, ...sortedAs('meeting') });
  const [above, selected, below] = [received(1, 3), received(2, 4), received(3, 5)];
  let rows = [above!, selected!, below!];
  const host = fakeHost({ list_accounts: () => [{ id: WORK, email: WORK }], list_messages: () => rows });
  const reload = async (fresh: MailRow[]) => {
    rows = fresh;
    host.emit('inbox-updated');
    await act(() => vi.advanceTimersByTimeAsync(0));
  };

  startMailbox();
  await act(() => vi.advanceTimersByTimeAsync(0));
  selectLine(listing().lines[1]);
  await reload([received(4, 1), received(5, 2), ...rows]);
  await reload(rows.filter((row) => row !== selected));
  openNeighbour(1);
  expect(selectedLine()?.lead).toBe(below);
  vi.useRealTimers();
});

test("an inbox update ends the passages started elsewhere, not the one the page's own pass is running", async () => {
  vi.useFakeTimers();
  const fetched = deferred<PassReport>();
  const host = fakeHost({ list_accounts: () => [{ id: WORK, email: WORK }], fetch_account: () => fetched.promise });
  const settle = () => act(() => vi.advanceTimersByTimeAsync(0));
  const progress = (account_id: string) =>
    host.emit('sync-progress', { account_id, stage: 'inbox', done: 0, total: 0 });

  startMailbox();
  await settle();
  void runPass('check');
  progress(WORK);
  progress(HOME);
  host.emit('inbox-updated', 1);
  await settle();
  expect(Object.keys(mailbox().passages)).toEqual([WORK]);

  fetched.resolve({ errors: [] as string[] } as PassReport);
  await settle();
  expect(mailbox().passages).toEqual({});
  vi.useRealTimers();
});
