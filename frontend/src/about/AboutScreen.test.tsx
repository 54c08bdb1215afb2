import { fireEvent, render, screen, within } from '@testing-library/react';
import { expect, test } from 'vitest';
import { fakeHost } from '../testing/fakeHost';
import { useUpdate } from '../updates/state';
import { AboutScreen } from './AboutScreen';

test.for([
  ["on the maker's site", 'https://plivet.example/#telecharger'],
  ['nowhere', ''],
] as const)(
  'a newer version whose download brings nothing to install stays offered, to download %s, and is not said to be there',
  async ([, download_url]) => {
    useUpdate.setState({ info: null, postponed: null, phase: 'idle', error: null });
    const info = { current: '1.0.0', latest: '99.0.0', available: true, notes: null, download_url };
    const host = fakeHost({ 'shell:version': () => '1.0.0', check_update: () => info, download_update: () => null });
    render(<AboutScreen />);
    const card = await screen.findByRole('region', { name: 'Plivet 99.0.0 est disponible' });

    fireEvent.click(within(card).getByRole('button', { name: 'Installer' }));
    const said = await within(card).findByRole('alert');
    expect(said.textContent).toBe(
      "Mise à jour automatique impossible pour l'instant." +
        (download_url ? ' Tu peux télécharger la nouvelle version sur le site.' : ''),
    );
    expect(screen.queryByText('Tu as la dernière version.')).toBeNull();
    expect(within(card).queryByRole('button', { name: 'Télécharger' }) !== null).toBe(download_url !== '');
    within(card).getByRole('button', { name: 'Réessayer' });
    expect(host.commands()).not.toContain('install_update');
  },
);
