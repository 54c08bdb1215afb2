import { expect, onTestFinished, test, vi } from 'vitest';
import { onPageEvent } from '../lib/pageEvents';
import { fakeHost } from '../testing/fakeHost';
import { relayStoreChanges } from './pageHandlers';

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
