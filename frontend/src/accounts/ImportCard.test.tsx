import { fireEvent, render, screen } from '@testing-library/react';
import { expect, test } from 'vitest';
import { testAccount } from '../testing/accounts';
import { fakeHost } from '../testing/fakeHost';
import { ImportCard } from './AddAccount';

test('once every account found has been added, the import card says there is nothing left to import', async () => {
  const email = 'zoe@example.org';
  const account = testAccount(email);
  fakeHost({ scan_imports: () => [{ account, source: 'thunderbird' }] });
  const card = render(<ImportCard present={[]} onAdded={() => undefined} />);
  fireEvent.click(screen.getByRole('button', { name: 'Rechercher' }));
  await screen.findByRole('group', { name: email });

  card.rerender(<ImportCard present={[email]} onAdded={() => undefined} />);
  expect(screen.queryByRole('group', { name: email })).toBeNull();
  screen.getByText('Aucun compte à importer sur cet ordinateur.');
});
