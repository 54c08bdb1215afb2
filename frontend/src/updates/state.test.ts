import { act, renderHook } from '@testing-library/react';
import { expect, test, vi } from 'vitest';
import { useUndoSend } from '../compose/useUndoSend';
import { deferred, fakeHost } from '../testing/fakeHost';
import { installUpdate } from './state';

test('an update is installed only once the mail in its send countdown has left', async () => {
  const host = fakeHost({ download_update: () => '99.0.0' });
  const delivery = deferred<void>();
  const send = vi.fn(() => delivery.promise);
  const composer = renderHook(() => useUndoSend(send));
  act(() => composer.result.current.start());

  const installing = installUpdate();
  await vi.waitFor(() => expect(send).toHaveBeenCalledOnce());
  expect(host.commands()).not.toContain('install_update');

  await act(async () => delivery.resolve());
  await installing;
  expect(host.commands()).toContain('install_update');
});
