import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { expect, onTestFinished, test, vi } from 'vitest';
import { deferred, fakeHost } from '../testing/fakeHost';
import { Toasts } from '../ui';
import { useTelegram } from './linking';
import { MessagingScreen } from './MessagingScreen';

const pass = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

test('the relay is asked one question at a time about the code shown, kept on coming back, and a failed link gets a new code', async () => {
  vi.useFakeTimers();
  onTestFinished(() => void vi.useRealTimers());
  const slow = deferred<string>();
  const host = fakeHost({
    assistant_status: () => ({ settings: {}, telegram: { quick_pairing: true, start_code: null } }),
    telegram_quick_start: () => 'https://t.me/relay?start=code',
    telegram_quick_check: () => slow.promise.then((sentence) => Promise.reject(sentence)),
  });
  const first = render(<MessagingScreen />);
  await pass(0);
  await pass(10_000);
  first.unmount();
  render(<MessagingScreen />);
  await pass(10_000);
  expect(host.sent('telegram_quick_check')).toHaveLength(1);
  // The code that the phone may have scanned already is still the one asked about.
  expect(host.sent('telegram_quick_start')).toHaveLength(1);

  act(() => host.emit('telegram-bot', 'anna_bot'));
  screen.getByRole('button', { name: 'Ouvrir @anna_bot' });
  const codes = host.sent('telegram_quick_start').length;
  slow.resolve("Je n'ai pas reçu ton /start.");
  await pass(0);
  expect(screen.getByRole('alert').textContent).toContain('/start');
  expect(host.sent('telegram_quick_start')).toHaveLength(codes + 1);
});

test.each([
  ['the relay could not be asked', 'le relais Telegram de Plivet ne répond pas : vérifie ta connexion.', 1],
  ['the relay gave its token, and Telegram did not answer', 'Telegram ne répond pas : vérifie ta connexion.', 2],
])('when %s, the code shown is asked about again only if the relay still holds it', async (_, failure, codes) => {
  vi.useFakeTimers();
  onTestFinished(() => void vi.useRealTimers());
  useTelegram.setState(useTelegram.getInitialState());
  let checks = 0;
  const host = fakeHost({
    assistant_status: () => ({ settings: {}, telegram: { quick_pairing: true, start_code: null } }),
    telegram_quick_start: () => `https://t.me/relay?start=code${host.sent('telegram_quick_start').length}`,
    telegram_quick_check: () => (++checks === 1 ? Promise.reject(failure) : null),
  });
  render(<MessagingScreen />);
  await pass(0);
  await pass(2_000);
  expect(screen.getByRole('alert').textContent).toBe(failure);
  expect(host.sent('telegram_quick_start')).toHaveLength(codes);
  // The pairing goes on, with a code that the relay can still pair.
  await pass(2_000);
  expect(checks).toBe(2);
});

test('a failure no longer shows once the screen opened again has read the status', async () => {
  let unreadable = true;
  fakeHost({
    assistant_status: () =>
      unreadable
        ? Promise.reject('base de données verrouillée')
        : { settings: {}, telegram: { quick_pairing: false, start_code: null } },
  });
  const first = render(<MessagingScreen />);
  await screen.findByText('base de données verrouillée');
  first.unmount();

  unreadable = false;
  render(<MessagingScreen />);
  await screen.findByLabelText('Jeton du bot');
  expect(screen.queryByRole('alert')).toBeNull();
});

test('a pasted token stays in its field when the link fails after Telegram has named the bot', async () => {
  const linked = deferred<string>();
  const host = fakeHost({
    assistant_status: () => ({ settings: {}, telegram: { quick_pairing: false, start_code: 'c0de' } }),
    telegram_link: () => linked.promise,
  });
  render(<MessagingScreen />);
  fireEvent.change(await screen.findByLabelText('Jeton du bot'), { target: { value: '123:AA' } });
  fireEvent.click(screen.getByRole('button', { name: 'Relier' }));
  act(() => host.emit('telegram-bot', 'anna_bot'));
  await screen.findByText(/Dernière étape/);

  await act(async () => linked.reject("Je n'ai pas reçu ton /start."));
  expect(await screen.findByLabelText('Jeton du bot')).toHaveProperty('value', '123:AA');
  screen.getByText("Je n'ai pas reçu ton /start.");
});

test('settings that do not read show why, offer no link, and still let Telegram be unlinked', async () => {
  const host = fakeHost({
    assistant_status: () => ({
      settings: {},
      telegram: { quick_pairing: true, start_code: null },
      unreadable: 'leur enregistrement est incomplet ou abîmé',
    }),
  });
  render(
    <>
      <MessagingScreen />
      <Toasts />
    </>,
  );
  await screen.findByText('leur enregistrement est incomplet ou abîmé');
  expect(screen.queryByLabelText('Jeton du bot')).toBeNull();
  expect(host.sent('telegram_quick_start')).toEqual([]);

  fireEvent.click(screen.getByRole('button', { name: 'Délier' }));
  await screen.findByText('Telegram est délié.');
  expect(host.sent('telegram_unlink')).toHaveLength(1);
});

test('once Telegram is unlinked, the focus goes to the heading of the screen rather than to the page', async () => {
  let chat: number | null = 42;
  fakeHost({
    assistant_status: () => ({
      settings: { telegram_chat: chat },
      telegram: { quick_pairing: false, start_code: null },
    }),
    telegram_unlink: () => void (chat = null),
  });
  render(<MessagingScreen />);
  await screen.findByText('Relié');
  const unlink = screen.getByRole('button', { name: 'Délier' });
  // A click in jsdom moves no focus: the button is given it first, as a real press would.
  unlink.focus();
  fireEvent.click(unlink);
  await screen.findByLabelText('Jeton du bot');
  await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('heading', { level: 1 })));
});
