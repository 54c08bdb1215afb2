import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { expect, test } from 'vitest';
import type { AssistantSettings, Weekday } from '../bridge';
import { fakeHost } from '../testing/fakeHost';
import { AssistantScreen } from './AssistantScreen';

function showSchedule(days: Weekday[]) {
  const settings = {
    schedule_enabled: true,
    schedule: { slots: ['08:00:00'], days },
    provider_id: 'openrouter_free',
    fallback_provider_id: null,
    auto_check_minutes: 10,
    notify_important: true,
    telegram_chat: null,
  } satisfies AssistantSettings;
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
  expect(host.sent('save_assistant_settings').at(-1)).toMatchObject({
    settings: { schedule: { days: ['Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'] } },
  });
  await waitFor(() => expect(pressedDays()).toBe('Mar Mer Jeu Ven Sam Dim'));
});

test('the last day cannot be taken away, which would mean every day', async () => {
  const host = showSchedule(['Wed']);
  expect((await dayButton('Mer')).hasAttribute('disabled')).toBe(true);
  fireEvent.click(await dayButton('Ven'));
  await waitFor(() => expect(pressedDays()).toBe('Mer Ven'));
  expect((await dayButton('Mer')).hasAttribute('disabled')).toBe(false);
  expect(host.sent('save_assistant_settings')).toHaveLength(1);
});
