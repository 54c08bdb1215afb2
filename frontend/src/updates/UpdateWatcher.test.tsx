import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { expect, test } from 'vitest';
import { deferred, fakeHost } from '../testing/fakeHost';
import { useUpdate } from './state';
import { UpdateWatcher } from './UpdateWatcher';

test.each([
  [
    '« Plus tard »',
    (dialog: HTMLElement) => fireEvent.click(within(dialog).getByRole('button', { name: 'Plus tard' })),
  ],
  [
    'the close button',
    (dialog: HTMLElement) => fireEvent.click(within(dialog).getByRole('button', { name: 'Fermer' })),
  ],
  ['Escape', (dialog: HTMLElement) => fireEvent.keyDown(dialog, { key: 'Escape' })],
])('%s during a download calls the install off, as each way out of the dialog does', (_way, leave) => {
  const host = fakeHost({ download_update: () => deferred<string | null>().promise });
  const info = { current: '1.0.0', latest: '99.0.0', available: true, notes: null, download_url: '' };
  useUpdate.setState({ info, postponed: null, phase: 'idle', error: null });
  render(<UpdateWatcher />);
  const dialog = screen.getByRole('dialog', { name: 'Plivet 99.0.0 est disponible' });

  fireEvent.click(within(dialog).getByRole('button', { name: 'Installer' }));
  leave(dialog);
  expect(dialog.isConnected).toBe(false);
  expect(host.commands()).toContain('cancel_update_download');
  expect(useUpdate.getState()).toMatchObject({ phase: 'idle', postponed: '99.0.0' });
});

test('a download that brings nothing to install closes the dialog, which offers that version no more', async () => {
  fakeHost({ download_update: () => null });
  const info = { current: '1.0.0', latest: '99.0.0', available: true, notes: null, download_url: '' };
  useUpdate.setState({ info, postponed: null, phase: 'idle', error: null });
  render(<UpdateWatcher />);
  const dialog = screen.getByRole('dialog', { name: 'Plivet 99.0.0 est disponible' });
  fireEvent.click(within(dialog).getByRole('button', { name: 'Installer' }));
  await expect.poll(() => dialog.isConnected).toBe(false);
  act(() => useUpdate.setState({ info: { ...info } }));
  expect(screen.queryByRole('dialog')).toBeNull();
});
