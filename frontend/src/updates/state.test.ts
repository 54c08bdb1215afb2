import { act, renderHook } from '@testing-library/react';
import { expect, test, vi } from 'vitest';
import { useNewMail } from '../compose/newMail';
import { useUndoSend } from '../compose/useUndoSend';
import { t } from '../i18n';
import { deferred, fakeHost } from '../testing/fakeHost';
import { installUpdate, postponeUpdate, useUpdate } from './state';

test.for([
  ['is installed once the mail in its send countdown has left', true],
  ['waits while a mail in its send countdown could not leave', false],
] as const)('an update %s', async ([, left]) => {
  useUpdate.setState({ phase: 'idle', error: null });
  const host = fakeHost({ download_update: () => '99.0.0' });
  const delivery = deferred<boolean>();
  const send = vi.fn(() => delivery.promise);
  const composer = renderHook(() => useUndoSend(send));
  act(() => composer.result.current.start());

  const installing = installUpdate();
  await vi.waitFor(() => expect(send).toHaveBeenCalledOnce());
  expect(host.commands()).not.toContain('install_update');

  await act(async () => delivery.resolve(left));
  await installing;
  expect(host.commands().includes('install_update')).toBe(left);
  expect(useUpdate.getState().error).toBe(left ? null : t('update.mailUnsent'));
});

test.for([
  ['while its package downloads', 'download'],
  ['while a mail in its send countdown leaves first', 'countdown'],
] as const)('an update called off %s installs nothing, and a download under way is stopped', async ([, step]) => {
  useUpdate.setState({ phase: 'idle', error: null, info: { latest: '99.0.0' } as never, postponed: null });
  const download = deferred<string | null>();
  const host = fakeHost({ download_update: () => download.promise });
  const delivery = deferred<boolean>();
  const send = vi.fn(() => delivery.promise);
  const composer = renderHook(() => useUndoSend(send));
  act(() => composer.result.current.start());

  const installing = installUpdate();
  if (step === 'countdown') {
    download.resolve('99.0.0');
    await vi.waitFor(() => expect(send).toHaveBeenCalledOnce());
  }
  act(postponeUpdate);
  expect(useUpdate.getState()).toMatchObject({ phase: 'idle', postponed: '99.0.0' });
  expect(host.commands().includes('cancel_update_download')).toBe(step === 'download');
  download.resolve('99.0.0');
  await act(async () => delivery.resolve(true));
  await installing;
  expect(host.commands()).not.toContain('install_update');
  expect(useUpdate.getState()).toMatchObject({ phase: 'idle', error: null });
});

test.for([
  ['keeps the new mail being written in Drafts before it installs', true],
  ['waits while the new mail being written could not be kept', false],
] as const)('an update %s', async ([, keeps]) => {
  useUpdate.setState({ phase: 'idle', error: null });
  const host = fakeHost({
    download_update: () => '99.0.0',
    compose_draft: () => (keeps ? 'Brouillons' : Promise.reject('Brouillons inaccessibles')),
  });
  const mail = renderHook(() => useNewMail('alice', undefined, vi.fn())).result;
  act(() => mail.current.change({ to: 'bob@example.org', body: 'Bonjour' }));

  await act(() => installUpdate());
  expect(host.sent('compose_draft')).toMatchObject([{ mail: { to: 'bob@example.org', body: 'Bonjour' } }]);
  expect(host.commands().includes('install_update')).toBe(keeps);
  expect(useUpdate.getState().error).toBe(keeps ? null : t('update.writingUnkept'));
});
