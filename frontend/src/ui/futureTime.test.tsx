import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, expect, test, vi } from 'vitest';
import { MINUTE } from '../lib/dates';
import { fakeHost } from '../testing/fakeHost';
import { futureTimeItems } from './futureTime';
import { Questions } from './ask';

afterEach(() => void vi.useRealTimers());

test('a time that has gone by while its dialog was open is refused, and one still to come is taken', async () => {
  fakeHost();
  vi.useFakeTimers().setSystemTime(new Date(2026, 5, 10, 10, 0));
  const choose = vi.fn();
  render(<Questions />);
  const pick = futureTimeItems([], { title: 'Rappel' }, choose).at(-1) as { run: () => void };
  await act(async () => void pick.run());

  fireEvent.change(screen.getByLabelText('Heure'), { target: { value: '10:02' } });
  act(() => void vi.advanceTimersByTime(3 * MINUTE));
  fireEvent.click(screen.getByRole('button', { name: 'Valider' }));
  await act(async () => {});
  expect(choose).not.toHaveBeenCalled();
  expect(screen.getByRole('status').textContent).toBe('Choisis un moment à venir.');

  fireEvent.change(screen.getByLabelText('Heure'), { target: { value: '10:05' } });
  fireEvent.click(screen.getByRole('button', { name: 'Valider' }));
  await act(async () => {});
  expect(choose).toHaveBeenCalledWith('2026-06-10T10:05');
});
