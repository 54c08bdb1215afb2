import { act, fireEvent, render, screen } from '@testing-library/react';
import { expect, test, vi } from 'vitest';
import { fakeHost } from '../testing/fakeHost';
import { notify, Toasts } from './toasts';

const shown = () => screen.queryAllByText(/^Groupe/).map((notice) => notice.textContent);

test('notices beyond the three shown wait for a place, each staying its time once shown, and every undo can act', () => {
  vi.useFakeTimers();
  fakeHost();
  render(<Toasts />);
  const undo = vi.fn();
  act(() => [1, 2, 3, 4, 5].forEach((group) => notify(`Groupe ${group}`, { undo: () => undo(group) })));
  expect(shown()).toEqual(['Groupe 1', 'Groupe 2', 'Groupe 3']);

  act(() => vi.advanceTimersByTime(3000));
  fireEvent.click(screen.getAllByRole('button', { name: 'Annuler' })[0]!);
  expect(shown()).toEqual(['Groupe 2', 'Groupe 3', 'Groupe 4']);
  act(() => vi.advanceTimersByTime(3000));
  expect(shown()).toEqual(['Groupe 4', 'Groupe 5']);
  // The fourth came in later, and has its six seconds from then.
  act(() => vi.advanceTimersByTime(3000));
  expect(shown()).toEqual(['Groupe 5']);
  fireEvent.click(screen.getByRole('button', { name: 'Annuler' }));
  expect(undo.mock.calls).toEqual([[1], [5]]);
  act(() => vi.advanceTimersByTime(6000));
  expect(shown()).toEqual([]);
});
