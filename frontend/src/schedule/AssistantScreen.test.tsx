import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { expect, test } from 'vitest';
import type { AssistantSettings, Weekday } from '../bridge';
import { fakeHost } from '../testing/fakeHost';
import { Questions } from '../ui';
import { AssistantScreen } from './AssistantScreen';

const withDays = (days: Weekday[], slots = ['08:00:00']) =>
  ({
    schedule_enabled: true,
    schedule: { slots, days },
    provider_id: 'openrouter_free',
    fallback_provider_id: null,
    auto_check_minutes: 10,
    notify_important: true,
    telegram_chat: null,
  }) satisfies AssistantSettings;

function showSchedule(days: Weekday[], slots?: string[]) {
  const settings = withDays(days, slots);
  const host = fakeHost({
    assistant_status: () => ({ settings, telegram: { quick_pairing: false, start_code: null } }),
  });
  render(<AssistantScreen />);
  return host;
}

const dayButton = (name: string) => screen.findByRole('button', { name });
const pressedDays = () =>
  screen
    .getAllByRole('button', { pressed: true })
    .map((button) => button.textContent)
    .join(' ');

test('a schedule that names no day shows and keeps every day', async () => {
  const host = showSchedule([]);
  fireEvent.click(await dayButton('Lun'));
  await waitFor(() =>
    expect(host.sent('save_assistant_settings').at(-1)).toMatchObject({
      settings: { schedule: { days: ['Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'] } },
    }),
  );
  await waitFor(() => expect(pressedDays()).toBe('Mar Mer Jeu Ven Sam Dim'));
});

test('the last day cannot be taken away, which would mean every day', async () => {
  const host = showSchedule(['Wed']);
  expect((await dayButton('Mer')).hasAttribute('disabled')).toBe(true);
  fireEvent.click(await dayButton('Ven'));
  await waitFor(() => expect(pressedDays()).toBe('Mer Ven'));
  expect((await dayButton('Mer')).hasAttribute('disabled')).toBe(false);
  await waitFor(() => expect(host.sent('save_assistant_settings')).toHaveLength(1));
});

test('the list that changed a slot keeps the focus as the slot takes its place among the others', async () => {
  const host = showSchedule(['Mon'], ['08:00:00', '12:30:00']);
  const first = await screen.findByRole('group', { name: 'Passage de 08:00' });
  within(first).getByRole('combobox', { name: 'Heure' }).focus();
  // As the arrow keys do, one hour at a time.
  for (const hour of ['12', '13', '14']) fireEvent.change(document.activeElement!, { target: { value: hour } });
  await waitFor(() =>
    expect(host.sent('save_assistant_settings').at(-1)).toMatchObject({
      settings: { schedule: { slots: ['12:30:00', '14:00:00'] } },
    }),
  );
  expect(document.activeElement?.closest('[role="group"]')?.getAttribute('aria-label')).toBe('Passage de 14:00');
});

test('a change saves over what an agent stored since the screen read the settings, keeping the rest of it', async () => {
  let stored: AssistantSettings = withDays(['Mon']);
  const host = fakeHost({
    assistant_status: () => ({ settings: stored, telegram: { quick_pairing: false, start_code: null } }),
    save_assistant_settings: ({ settings }) => void (stored = settings as AssistantSettings),
  });
  render(<AssistantScreen />);
  const check = await screen.findByRole('combobox', { name: 'Relève automatique' });
  const byAgent = { ...withDays(['Sat'], ['07:00:00']), provider_id: 'mistral' };
  stored = byAgent;

  fireEvent.change(check, { target: { value: '30' } });
  fireEvent.click(screen.getByRole('switch', { name: 'Me prévenir quand un mail important arrive' }));
  await waitFor(() => expect(stored).toEqual({ ...byAgent, auto_check_minutes: 30, notify_important: false }));
  await waitFor(() => expect(pressedDays()).toBe('Sam'));
  expect(host.sent('save_assistant_settings').length).toBeLessThanOrEqual(2);
});

test('stored settings that do not read are replaced by the defaults only once the user confirms', async () => {
  const defaults = withDays([]);
  let unreadable: string | undefined = 'invalid type: integer `1`, expected struct Schedule';
  const host = fakeHost({
    assistant_status: () => ({ settings: defaults, telegram: { quick_pairing: false, start_code: null }, unreadable }),
    save_assistant_settings: () => void (unreadable = undefined),
  });
  render(
    <>
      <AssistantScreen />
      <Questions />
    </>,
  );
  const notice = await screen.findByRole('alert');
  within(notice).getByText(unreadable);
  expect(screen.queryByRole('switch')).toBeNull();

  const startOver = () =>
    fireEvent.click(within(notice).getByRole('button', { name: 'Repartir des réglages par défaut' }));
  startOver();
  const refused = await screen.findByRole('dialog');
  within(refused).getByText(/le lien avec Telegram aussi/);
  fireEvent.click(within(refused).getByRole('button', { name: 'Annuler' }));
  await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  expect(host.sent('save_assistant_settings')).toEqual([]);

  startOver();
  const dialog = await screen.findByRole('dialog');
  fireEvent.click(within(dialog).getByRole('button', { name: 'Repartir des réglages par défaut' }));
  await screen.findByRole('button', { name: 'Lun' });
  expect(screen.queryByRole('alert')).toBeNull();
  expect(host.sent('save_assistant_settings')).toEqual([{ settings: defaults, startOver: true }]);
});

test.each([
  ['a slot added', ['08:00:00'], [], ['08:00:00', '20:00:00']],
  ['a slot added beside one at 20:00', ['20:00:00', '21:00:00'], [], ['20:00:00', '21:00:00', '22:00:00']],
  ['a slot set to the time of another', ['08:30:00', '12:30:00'], ['12:30', '08'], ['08:30:00']],
])('%s never makes the same pass twice', async (_, slots, change, saved) => {
  const host = showSchedule(['Mon'], slots);
  if (change.length === 0) fireEvent.click(await screen.findByRole('button', { name: 'Ajouter' }));
  else {
    const slot = await screen.findByRole('group', { name: `Passage de ${change[0]}` });
    fireEvent.change(within(slot).getByRole('combobox', { name: 'Heure' }), { target: { value: change[1] } });
  }
  await waitFor(() =>
    expect(host.sent('save_assistant_settings').at(-1)).toMatchObject({ settings: { schedule: { slots: saved } } }),
  );
});

const slotOfFocus = () => document.activeElement?.closest('[role="group"]')?.getAttribute('aria-label');

test.each([
  ['the slot that takes its place', ['08:00:00', '12:30:00', '18:00:00'], '08:00', 'Passage de 12:30'],
  ['the slot before the last one removed', ['08:00:00', '12:30:00', '18:00:00'], '18:00', 'Passage de 12:30'],
  ['the button that adds a slot, once one is left', ['08:00:00', '12:30:00'], '08:00', undefined],
])('removing a slot hands the focus to %s', async (_, slots, removed, focused) => {
  showSchedule(['Mon'], slots);
  // A click in jsdom moves no focus: the button is given it first, as a real click would.
  const name = `Passage de ${removed}`;
  const remove = within(await screen.findByRole('group', { name })).getByRole('button');
  remove.focus();
  fireEvent.click(remove);
  await waitFor(() => expect(screen.queryByRole('group', { name })).toBeNull());
  expect(document.activeElement).toHaveProperty('tagName', 'BUTTON');
  if (focused) expect(slotOfFocus()).toBe(focused);
  else expect(document.activeElement?.textContent).toBe('Ajouter');
});

test('the sixth slot added, whose button then goes, takes the focus on its hours', async () => {
  showSchedule(['Mon'], ['07:00:00', '08:00:00', '09:00:00', '10:00:00', '11:00:00']);
  const add = await screen.findByRole('button', { name: 'Ajouter' });
  add.focus();
  fireEvent.click(add);
  await waitFor(() => expect(add.isConnected).toBe(false));
  expect(document.activeElement?.getAttribute('aria-label')).toBe('Heure');
  expect(slotOfFocus()).toBe('Passage de 20:00');
});
