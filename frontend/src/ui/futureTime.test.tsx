import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, expect, test, vi } from 'vitest';
import { localStamp, MINUTE } from '../lib/dates';
import { fakeHost } from '../testing/fakeHost';
import { futureTimeItems } from './futureTime';
import { Questions } from './ask';

afterEach(() => void vi.useRealTimers());

beforeAll(() => void vi.stubEnv('TZ', 'Europe/Paris'));
afterAll(() => void vi.unstubAllEnvs());

/** Opens the dialog for a time of one's own, at `now`; answers what it chooses. */
async function openTimeDialog(now: Date, stamp?: (time: Date) => string) {
  fakeHost();
  vi.useFakeTimers().setSystemTime(now);
  const choose = vi.fn();
  render(<Questions />);
  const pick = futureTimeItems([], { title: 'Envoyer plus tard' }, choose, stamp).at(-1) as { run: () => void };
  await act(async () => void pick.run());
  return choose;
}

async function pickTime(now: string, typed: string, stamp?: (time: Date) => string) {
  const choose = await openTimeDialog(new Date(now), stamp);
  fireEvent.change(screen.getByLabelText('Heure'), { target: { value: typed } });
  fireEvent.click(screen.getByRole('button', { name: 'Valider' }));
  await act(async () => {});
  const [chosen] = choose.mock.calls[0] ?? [];
  if (chosen) return chosen;
  const objection = screen.getByRole('status').textContent;
  fireEvent.click(screen.getByRole('button', { name: 'Annuler' }));
  await act(async () => {});
  return objection;
}

test('a time that has gone by while its dialog was open is refused, and one still to come is taken', async () => {
  const choose = await openTimeDialog(new Date(2026, 5, 10, 10, 0));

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

// In Paris, 02:00 to 03:00 on 25 October 2026 runs from 00:00Z to 01:00Z, then again until 02:00Z.
test.each([
  ['2026-10-25T00:10:00Z', '02:30', '2026-10-25T00:30:00.000Z'],
  ['2026-10-25T00:40:00Z', '02:10', '2026-10-25T01:10:00.000Z'],
  ['2026-10-25T01:10:00Z', '02:30', '2026-10-25T01:30:00.000Z'],
  ['2026-10-25T01:50:00Z', '02:30', 'Choisis un moment à venir.'],
])('at %s, %s in the hour that comes twice gives %s', async (now, typed, chosen) => {
  expect(await pickTime(now, typed, (time) => time.toISOString())).toBe(chosen);
});

test('a reminder in the hour that comes twice is written as its wall time', async () => {
  expect(await pickTime('2026-10-25T01:10:00Z', '02:30', localStamp)).toBe('2026-10-25T02:30');
});
