import { act, renderHook } from '@testing-library/react';
import { expect, onTestFinished, test, vi } from 'vitest';
import { useUndoSend } from '../compose/useUndoSend';
import { onPageEvent } from '../lib/pageEvents';
import { deferred, fakeHost } from '../testing/fakeHost';
import { relayStoreChanges, sendCountdownsAtQuit } from './pageHandlers';

test('a burst of outside writes causes one reload', () => {
  vi.useFakeTimers();
  const host = fakeHost();
  const reload = vi.fn();
  onTestFinished(relayStoreChanges());
  onTestFinished(onPageEvent('plivet:mailbox-changed', reload));
  for (let i = 0; i < 3; i++) {
    host.emit('store-changed');
    vi.advanceTimersByTime(700);
  }
  expect(reload).not.toHaveBeenCalled();
  vi.advanceTimersByTime(100);
  expect(reload).toHaveBeenCalledOnce();
});

test.for([
  ['leaves', true, false],
  ['cannot leave, which calls the quit off', false, true],
] as const)(
  'a quit sends the mail in its countdown once, and is answered after the send, which %s',
  async ([, left, unsent]) => {
    vi.useFakeTimers();
    const host = fakeHost();
    onTestFinished(sendCountdownsAtQuit());
    expect(host.sent('shell:listening_for_quit')).toHaveLength(1);
    const delivery = deferred<boolean>();
    const counting = vi.fn(() => delivery.promise);
    const idle = vi.fn(async () => true);
    const composer = renderHook(() => useUndoSend(counting));
    renderHook(() => useUndoSend(idle));
    act(() => composer.result.current.start());

    host.emit('quitting', 4);
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(counting).toHaveBeenCalledOnce();
    expect(idle).not.toHaveBeenCalled();
    expect(host.sent('shell:ready_to_quit')).toEqual([]);

    await act(async () => delivery.resolve(left));
    expect(host.sent('shell:ready_to_quit')).toEqual([{ quit: 4, unsent }]);
  },
);
