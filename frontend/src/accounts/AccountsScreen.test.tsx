import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { expect, onTestFinished, test } from 'vitest';
import type { AccountOverview } from '../bridge';
import { onPageEvent } from '../lib/pageEvents';
import { testAccount } from '../testing/accounts';
import { deferred, fakeHost } from '../testing/fakeHost';
import { Questions } from '../ui';
import { AccountsScreen } from './AccountsScreen';

type Deferred = ReturnType<typeof deferred<null>>;

test('the account cards follow each update of the inbox, and only those', async () => {
  const email = 'zoe@example.org';
  const account: AccountOverview = { ...testAccount(email), messages: 0, last_sync: null };
  const host = fakeHost({ accounts_overview: () => [account] });
  render(<AccountsScreen />);
  await screen.findByText(/0 mail · dernier tri : jamais/);

  account.messages = 300;
  await act(async () => host.emit('sync-progress', { account_id: email, stage: 'done', done: 300, total: 300 }));
  expect(host.sent('accounts_overview')).toHaveLength(1);
  await act(async () => host.emit('inbox-updated', 0));
  await screen.findByText(/300 mails/);

  account.messages = 299;
  await act(async () => host.emit('mail-filed', email));
  await screen.findByText(/299 mails/);
  expect(host.sent('accounts_overview')).toHaveLength(3);
});

test('the sender name shown follows the stored one, except while the user writes it', async () => {
  const email = 'marie.dupont@example.org';
  const account: AccountOverview = { ...testAccount(email), sender_name: 'Marie Dupont', messages: 0, last_sync: null };
  const host = fakeHost({ accounts_overview: () => [account] });
  render(<AccountsScreen />);
  const field = await screen.findByDisplayValue('Marie Dupont');

  // The name that a new signature gives the account.
  account.sender_name = 'Marie Curie';
  await act(async () => host.emit('inbox-updated', 0));
  await screen.findByDisplayValue('Marie Curie');

  fireEvent.focus(field);
  fireEvent.change(field, { target: { value: 'Zoé' } });
  account.sender_name = 'Marie Dupont';
  await act(async () => host.emit('inbox-updated', 0));
  expect(field).toHaveProperty('value', 'Zoé');
  fireEvent.blur(field);
  expect(host.sent('set_sender_name')).toEqual([{ accountId: email, name: 'Zoé' }]);
});

test('a sender name cleared gives way to the one that the account then goes by', async () => {
  const email = 'marie.dupont@example.org';
  // As the native side answers for an account without a name of its own: the one it makes of the address.
  const account: AccountOverview = { ...testAccount(email), sender_name: 'Marie Dupont', messages: 0, last_sync: null };
  const host = fakeHost({ accounts_overview: () => [account], set_sender_name: () => null });
  render(<AccountsScreen />);
  const field = await screen.findByDisplayValue('Marie Dupont');

  fireEvent.focus(field);
  fireEvent.change(field, { target: { value: '' } });
  fireEvent.blur(field);
  await waitFor(() => expect(host.sent('accounts_overview')).toHaveLength(2));
  expect(host.sent('set_sender_name')).toEqual([{ accountId: email, name: '' }]);
  await waitFor(() => expect(field).toHaveProperty('value', 'Marie Dupont'));
});

test('a sender name still being typed is saved when the screen goes, as Escape closes the guide', async () => {
  const email = 'marie.dupont@example.org';
  const account: AccountOverview = { ...testAccount(email), sender_name: 'Marie Dupont', messages: 0, last_sync: null };
  const host = fakeHost({ accounts_overview: () => [account] });
  const mounted = render(<AccountsScreen />);
  const field = await screen.findByDisplayValue('Marie Dupont');
  const told: unknown[] = [];
  onTestFinished(onPageEvent('plivet:accounts-changed', (id) => void told.push(id)));

  fireEvent.focus(field);
  fireEvent.change(field, { target: { value: 'Zoé' } });
  mounted.unmount();
  expect(host.sent('set_sender_name')).toEqual([{ accountId: email, name: 'Zoé' }]);
  // The inbox, which puts the name on new mail, reads it again once it is stored.
  await waitFor(() => expect(told).toEqual([undefined]));
});

const expired = 'jeton refusé : reconnecte ce compte';

/**
 * A Microsoft account whose token its first check finds expired: the user starts signing in again, then asks for a
 * check while the browser is open. The checks after the first answer with `later`, in turn.
 */
async function signInWhileChecking(later: (() => Promise<null>)[]) {
  const email = 'zoe@outlook.example';
  const account: AccountOverview = { ...testAccount(email), oauth: 'microsoft', messages: 0, last_sync: null };
  const signIn = deferred<AccountOverview>();
  const checks = [() => Promise.reject(expired), ...later];
  fakeHost({
    accounts_overview: () => [account],
    oauth_providers: () => ['microsoft'],
    check_account: () => checks.shift()!(),
    oauth_connect: () => signIn.promise,
  });
  render(<AccountsScreen />);
  const card = await screen.findByRole('region', { name: email });
  fireEvent.click(await within(card).findByRole('button', { name: 'Continuer avec Microsoft' }));
  fireEvent.click(within(card).getByLabelText('Vérifier la connexion'));
  return { account, card, signIn };
}

test.each(['after', 'before'])(
  'the card of an account signed in again while a check ran shows what the check after the sign-in found, answered %s it',
  async (order) => {
    const [recheck, checkAfterSignIn] = [deferred<null>(), deferred<null>()];
    const { account, card, signIn } = await signInWhileChecking([
      () => recheck.promise,
      () => checkAfterSignIn.promise,
    ]);

    await act(async () => signIn.resolve(account));
    // The check asked for before the sign-in ended tried the token that it replaced.
    const staleAnswer = () => act(async () => recheck.reject(expired));
    if (order === 'before') await staleAnswer();
    await act(async () => checkAfterSignIn.resolve(null));
    if (order === 'after') await staleAnswer();
    within(card).getByText('Connecté');
    expect(within(card).queryByText(/reconnecte ce compte/)).toBeNull();
  },
);

test.each([
  ['still under way', () => undefined],
  ['failed', (recheck: Deferred) => recheck.reject('délai dépassé')],
  ['found the account working', (recheck: Deferred) => recheck.resolve(null)],
])('the card shows why a sign-in failed while the check beside it %s', async (_, answer) => {
  const recheck = deferred<null>();
  const { card, signIn } = await signInWhileChecking([() => recheck.promise]);

  await act(async () => answer(recheck));
  await act(async () => signIn.reject('la fenêtre du navigateur a été fermée'));
  within(card).getByText('la fenêtre du navigateur a été fermée');
  within(card).getByRole('button', { name: 'Continuer avec Microsoft' });
});

test('the other screens are told which account a sign-in reached, and of no account after another change', async () => {
  const email = 'zoe@outlook.example';
  const account: AccountOverview = { ...testAccount(email), oauth: 'microsoft', messages: 0, last_sync: null };
  fakeHost({
    accounts_overview: () => [account],
    oauth_providers: () => ['microsoft'],
    check_account: () => Promise.reject(expired),
    oauth_connect: () => account,
  });
  const told: (string | undefined)[] = [];
  onTestFinished(onPageEvent('plivet:accounts-changed', (signedIn) => told.push(signedIn)));
  render(<AccountsScreen />);
  const card = await screen.findByRole('region', { name: email });

  fireEvent.click(await within(card).findByRole('button', { name: 'Continuer avec Microsoft' }));
  await waitFor(() => expect(told).toEqual([email]));
  const name = within(card).getByLabelText("Nom d'expéditeur");
  fireEvent.change(name, { target: { value: 'Zoé' } });
  fireEvent.blur(name);
  await waitFor(() => expect(told).toEqual([email, undefined]));
});

test('a sign-in again that ends after its screen was left is checked on the card shown since', async () => {
  const email = 'zoe@outlook.example';
  const account: AccountOverview = { ...testAccount(email), oauth: 'microsoft', messages: 0, last_sync: null };
  let signedIn = false;
  const signIn = deferred<AccountOverview>();
  fakeHost({
    accounts_overview: () => [account],
    oauth_providers: () => ['microsoft'],
    check_account: () => (signedIn ? null : Promise.reject(expired)),
    oauth_connect: () => signIn.promise,
  });
  const left = render(<AccountsScreen />);
  const card = await screen.findByRole('region', { name: email });
  fireEvent.click(await within(card).findByRole('button', { name: 'Continuer avec Microsoft' }));
  left.unmount();
  render(<AccountsScreen />);
  const shown = await screen.findByRole('region', { name: email });
  await within(shown).findByText(expired);

  signedIn = true;
  await act(async () => signIn.resolve(account));
  await within(shown).findByText('Connecté');
  expect(within(shown).queryByText(expired)).toBeNull();
});

test('a sign-in that ends after its screen was left shows its account on the screen opened since', async () => {
  const email = 'zoe@outlook.example';
  const account: AccountOverview = { ...testAccount(email), oauth: 'microsoft', messages: 0, last_sync: null };
  const accounts: AccountOverview[] = [];
  const signIn = deferred<AccountOverview>();
  fakeHost({
    accounts_overview: () => [...accounts],
    oauth_providers: () => ['microsoft'],
    oauth_connect: () => signIn.promise,
  });
  const left = render(<AccountsScreen />);
  const button = await screen.findByRole('button', { name: 'Continuer avec Microsoft' });
  await waitFor(() => expect(button).toHaveProperty('disabled', false));
  fireEvent.click(button);
  left.unmount();
  render(<AccountsScreen />);
  await screen.findByRole('button', { name: 'Continuer avec Microsoft' });

  accounts.push(account);
  await act(async () => signIn.resolve(account));
  await screen.findByRole('region', { name: email });
});

test('an account whose settings do not read is shown with why, beside the others, and can be removed', async () => {
  const readable: AccountOverview = { ...testAccount('zoe@example.org'), messages: 3, last_sync: null };
  const unreadable = {
    ...testAccount(''),
    id: 'ana@example.org',
    messages: 12,
    last_sync: null,
    unreadable: 'leur enregistrement est incomplet ou abîmé',
  };
  let accounts = [readable, unreadable];
  const host = fakeHost({
    accounts_overview: () => accounts,
    remove_account: () => void (accounts = [readable]),
  });
  render(
    <>
      <AccountsScreen />
      <Questions />
    </>,
  );
  const card = await screen.findByRole('region', { name: 'ana@example.org' });
  within(card).getByText('leur enregistrement est incomplet ou abîmé');
  within(card).getByText(/12 mails/);
  expect(within(card).queryByLabelText('Vérifier la connexion')).toBeNull();
  // The other card checks its account once it has drawn.
  await within(screen.getByRole('region', { name: 'zoe@example.org' })).findByText('Connecté');
  expect(host.sent('check_account')).toEqual([{ accountId: 'zoe@example.org' }]);

  fireEvent.click(within(card).getByRole('button', { name: 'Retirer le compte' }));
  const dialog = await screen.findByRole('dialog');
  fireEvent.click(within(dialog).getByRole('button', { name: 'Retirer le compte' }));
  await waitFor(() => expect(screen.queryByRole('region', { name: 'ana@example.org' })).toBeNull());
  expect(host.sent('remove_account')).toEqual([{ accountId: 'ana@example.org' }]);
});

test('an account whose settings do not read can be imported again, which repairs it', async () => {
  const email = 'ana@example.org';
  const unreadable = {
    ...testAccount(''),
    id: email,
    messages: 12,
    last_sync: null,
    unreadable: 'leur enregistrement est incomplet ou abîmé',
  };
  fakeHost({
    accounts_overview: () => [unreadable],
    scan_imports: () => [{ account: testAccount(email), source: 'thunderbird' }],
  });
  render(<AccountsScreen />);
  await screen.findByRole('region', { name: email });
  fireEvent.click(screen.getByRole('button', { name: 'Rechercher' }));
  const offered = await screen.findByRole('group', { name: email });
  within(offered).getByLabelText('Mot de passe');
});

test('once the only account is removed, the focus goes to the heading of the screen rather than to the page', async () => {
  let accounts = [{ ...testAccount('zoe@example.org'), messages: 3, last_sync: null }];
  fakeHost({ accounts_overview: () => accounts, remove_account: () => void (accounts = []) });
  render(
    <>
      <AccountsScreen />
      <Questions />
    </>,
  );
  const card = await screen.findByRole('region', { name: 'zoe@example.org' });
  // A click in jsdom moves no focus: the button is given it first, as a real click would.
  const remove = within(card).getByRole('button', { name: 'Retirer le compte' });
  remove.focus();
  fireEvent.click(remove);
  fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: 'Retirer le compte' }));
  await waitFor(() => expect(card.isConnected).toBe(false));
  // The focus moves once the screen has drawn without the card.
  await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('heading', { level: 1, name: 'Comptes' })));
});

test('an account of a sign-in that this build lacks can be let in again with a password, as one without it', async () => {
  const email = 'zoe@gmail.example';
  const account: AccountOverview = { ...testAccount(email), oauth: 'google', messages: 0, last_sync: null };
  const host = fakeHost({
    accounts_overview: () => [account],
    oauth_providers: () => ['microsoft'],
    check_account: () => Promise.reject('jeton expiré'),
  });
  render(<AccountsScreen />);
  const card = await screen.findByRole('region', { name: email });
  fireEvent.click(await within(card).findByRole('button', { name: 'Changer le mot de passe' }));
  expect(within(card).queryByRole('button', { name: /Google/ })).toBeNull();
  fireEvent.change(within(card).getByLabelText('Mot de passe'), { target: { value: 'mot-de-passe-app' } });
  fireEvent.click(within(card).getByRole('button', { name: 'Connecter' }));
  await waitFor(() =>
    expect(host.sent('add_account')).toMatchObject([
      { account: { id: email, oauth: null }, password: 'mot-de-passe-app' },
    ]),
  );
});

test('the re-check button keeps the focus while it checks, and checks once', async () => {
  const check = deferred<null>();
  const checks = [() => Promise.resolve(null), () => check.promise];
  const email = 'zoe@example.org';
  const host = fakeHost({
    accounts_overview: () => [{ ...testAccount(email), messages: 0, last_sync: null }],
    check_account: () => checks.shift()!(),
  });
  render(<AccountsScreen />);
  const card = await screen.findByRole('region', { name: email });
  await within(card).findByText('Connecté');
  const recheck = within(card).getByRole('button', { name: 'Vérifier la connexion' });
  recheck.focus();
  fireEvent.click(recheck);
  await within(card).findByText('Vérification…');
  fireEvent.click(recheck);
  expect(recheck).toHaveProperty('disabled', false);
  expect(document.activeElement).toBe(recheck);
  await act(async () => check.resolve(null));
  within(card).getByText('Connecté');
  expect(host.sent('check_account')).toHaveLength(2);
});

test('a Gmail filters setting that could not be read shows why, with no switch to turn', async () => {
  const email = 'zoe@gmail.example';
  fakeHost({
    accounts_overview: () => [{ ...testAccount(email), messages: 0, last_sync: null }],
    gmail_filters_respected: () => Promise.reject('base verrouillée'),
  });
  render(<AccountsScreen />);
  const card = await screen.findByRole('region', { name: 'Respecter mes filtres Gmail' });
  expect((await within(card).findByRole('alert')).textContent).toContain('base verrouillée');
  expect(within(card).queryByRole('switch')).toBeNull();
});

test('a sender name typed while the one before is being saved is saved after it, and stays shown', async () => {
  const email = 'marie.dupont@example.org';
  const account: AccountOverview = { ...testAccount(email), sender_name: 'Marie Dupont', messages: 0, last_sync: null };
  const first = deferred<null>();
  const host = fakeHost({
    accounts_overview: () => [{ ...account }],
    set_sender_name: ({ name }) => {
      account.sender_name = name as string;
      return name === 'Marie' ? first.promise : null;
    },
  });
  render(<AccountsScreen />);
  const field = await screen.findByDisplayValue('Marie Dupont');
  for (const name of ['Marie', 'Marie Curie']) {
    fireEvent.focus(field);
    fireEvent.change(field, { target: { value: name } });
    fireEvent.blur(field);
  }

  first.resolve(null);
  await waitFor(() => expect(host.sent('set_sender_name')).toHaveLength(2));
  expect(host.sent('set_sender_name')[1]).toEqual({ accountId: email, name: 'Marie Curie' });
  await waitFor(() => expect(host.sent('accounts_overview')).toHaveLength(3));
  await waitFor(() => expect(field).toHaveProperty('value', 'Marie Curie'));
});

test('a new password being typed stays in its field while the account is checked again', async () => {
  const check = deferred<null>();
  const checks = [() => Promise.reject('mot de passe refusé'), () => check.promise];
  const email = 'zoe@example.org';
  fakeHost({
    accounts_overview: () => [{ ...testAccount(email), messages: 0, last_sync: null }],
    check_account: () => checks.shift()!(),
  });
  render(<AccountsScreen />);
  const card = await screen.findByRole('region', { name: email });
  fireEvent.click(await within(card).findByRole('button', { name: 'Changer le mot de passe' }));
  fireEvent.change(within(card).getByLabelText('Mot de passe'), { target: { value: 'nouveau-secret' } });
  fireEvent.click(within(card).getByRole('button', { name: 'Vérifier la connexion' }));
  await within(card).findByText('Vérification…');
  expect(within(card).getByLabelText('Mot de passe')).toHaveProperty('value', 'nouveau-secret');

  await act(async () => check.reject('mot de passe refusé'));
  expect(within(card).getByLabelText('Mot de passe')).toHaveProperty('value', 'nouveau-secret');
});
