import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { expect, test } from 'vitest';
import { deferred, fakeHost } from '../testing/fakeHost';
import type { UpdateInfo } from '../bridge';
import { AboutScreen } from './AboutScreen';

test('a version found by the check button puts the focus on the heading, the button going', async () => {
  const info = (available: boolean): UpdateInfo => ({
    current: '1.0.0',
    latest: available ? '1.1.0' : '1.0.0',
    available,
    notes: null,
    download_url: '',
  });
  const found = deferred<UpdateInfo>();
  let checks = 0;
  fakeHost({ 'shell:version': () => '1.0.0', check_update: () => (checks++ ? found.promise : info(false)) });
  render(<AboutScreen />);
  // The text shows before the check that the screen makes as it opens, which would then be refused as a second.
  await waitFor(() => expect(checks).toBe(1));
  await screen.findByText('Tu as la dernière version.');
  // A click in jsdom moves no focus: the button is given it first, as a real press would.
  const check = screen.getByRole('button', { name: 'Vérifier' });
  check.focus();
  fireEvent.click(check);
  found.resolve(info(true));
  await screen.findByRole('button', { name: 'Installer' });
  await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('heading', { level: 1 })));
});
