import { act, fireEvent, render, screen } from '@testing-library/react';
import { expect, test, vi } from 'vitest';
import { deferred, fakeHost } from '../testing/fakeHost';
import { testAccount } from '../testing/accounts';
import { AddAccountCard } from './AddAccount';

const addressField = () => screen.getByRole('textbox', { name: 'Adresse mail' });
const typeAddress = (email: string) => fireEvent.change(addressField(), { target: { value: email } });

async function discover(email: string) {
  typeAddress(email);
  fireEvent.click(screen.getByRole('button', { name: 'Détecter' }));
  fireEvent.change(await screen.findByLabelText('Mot de passe'), { target: { value: 'secret' } });
  fireEvent.click(screen.getByRole('button', { name: 'Connecter' }));
}

test('the typed address outlives its page, and a sign-in clears it only while it is still the one signed in', async () => {
  let signIn = deferred<null>();
  fakeHost({
    oauth_providers: () => [],
    discover_account: ({ email }) => ({ account: testAccount(email as string), source: 'known', help: null }),
    add_account: () => signIn.promise,
  });
  const added = vi.fn();
  const card = render(<AddAccountCard onAdded={added} />);
  typeAddress('zoe@example.org');
  card.unmount();
  render(<AddAccountCard onAdded={added} />);
  expect(addressField()).toHaveProperty('value', 'zoe@example.org');

  await discover('zoe@example.org');
  typeAddress('anne@example.org');
  await act(async () => signIn.resolve(null));
  expect(added).toHaveBeenCalledWith(expect.objectContaining({ email: 'zoe@example.org' }));
  expect(addressField()).toHaveProperty('value', 'anne@example.org');

  signIn = deferred<null>();
  await discover('anne@example.org');
  await act(async () => signIn.resolve(null));
  expect(added).toHaveBeenLastCalledWith(expect.objectContaining({ email: 'anne@example.org' }));
  expect(addressField()).toHaveProperty('value', '');
});

test('the sign-in buttons cannot be clicked before the build is known to have them, and are known at once after', async () => {
  const providers = deferred<string[]>();
  const host = fakeHost({ oauth_providers: () => providers.promise });
  const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
  const first = render(<AddAccountCard onAdded={vi.fn()} />);
  for (const name of ['Continuer avec Google', 'Continuer avec Microsoft']) {
    expect(button(name).disabled).toBe(true);
    fireEvent.click(button(name));
  }
  expect(screen.queryByText('Avant de continuer avec Google')).toBeNull();
  expect(host.sent('oauth_connect')).toEqual([]);

  await act(async () => providers.resolve(['microsoft']));
  expect(button('Continuer avec Google').disabled).toBe(true);
  expect(button('Continuer avec Microsoft').disabled).toBe(false);
  screen.getByText('Indisponible dans cette version de Plivet.');

  first.unmount();
  render(<AddAccountCard onAdded={vi.fn()} />);
  expect(button('Continuer avec Microsoft').disabled).toBe(false);
  expect(host.sent('oauth_providers')).toHaveLength(1);
});

test.each([
  ['guess', true],
  ['ispdb', false],
])(
  'servers found by %s are signed in with as corrected, with the warning to check them: %s',
  async (source, warned) => {
    const host = fakeHost({
      oauth_providers: () => [],
      discover_account: ({ email }) => ({
        account: testAccount(email as string),
        source,
        auth: 'password',
        help: null,
      }),
      add_account: () => null,
    });
    render(<AddAccountCard onAdded={() => {}} />);
    typeAddress('zoe@atelier.example');
    fireEvent.click(screen.getByRole('button', { name: 'Détecter' }));
    fireEvent.change(await screen.findByLabelText('Serveur de réception (IMAP)'), {
      target: { value: ' mail.atelier.example ' },
    });
    expect(screen.queryByText('Serveurs devinés : vérifiez-les avant de valider.') !== null).toBe(warned);

    fireEvent.change(screen.getByLabelText('Mot de passe'), { target: { value: 'secret' } });
    fireEvent.click(screen.getByRole('button', { name: 'Connecter' }));
    await vi.waitFor(() => expect(host.sent('add_account')).toHaveLength(1));
    expect(host.sent('add_account')[0]).toMatchObject({
      account: { imap: { host: 'mail.atelier.example', port: 993 } },
      password: 'secret',
    });
  },
);
