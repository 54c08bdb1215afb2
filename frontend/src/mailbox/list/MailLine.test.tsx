import { act, render } from '@testing-library/react';
import { expect, test, vi } from 'vitest';
import type { MailRow } from '../../bridge';
import { makeRow, sortedAs } from '../../bridge/demo/rows';
import { DAY, MINUTE } from '../../lib/dates';
import { fakeHost } from '../../testing/fakeHost';
import { soloConversation } from '../model/threads';
import { MailLine } from './MailLine';

function List({ rows, selected }: { rows: MailRow[]; selected?: MailRow }) {
  return (
    <>
      <input aria-label="Rechercher" />
      {rows.map((row) => (
        <MailLine key={row.uid} line={soloConversation(row)} selected={row === selected} compact={false} />
      ))}
    </>
  );
}

test('the focus comes back to the list once its line has gone, but leaves a field alone', () => {
  fakeHost();
  const [handled, next] = [makeRow({}, sortedAs('meeting')), makeRow({}, sortedAs('meeting'))];
  const { container, getByRole, rerender } = render(<List rows={[handled, next]} selected={handled} />);
  container.querySelector<HTMLElement>('.line-main')!.focus();

  rerender(<List rows={[next]} />);
  expect(document.activeElement).toBe(document.body);
  rerender(<List rows={[next]} selected={next} />);
  expect(document.activeElement).toBe(container.querySelector('.line-main'));

  const field = getByRole('textbox', { name: 'Rechercher' });
  field.focus();
  rerender(<List rows={[handled, next]} selected={handled} />);
  expect(document.activeElement).toBe(field);
});

test('a line left open overnight turns its date at each midnight', () => {
  vi.useFakeTimers().setSystemTime(new Date(2026, 5, 10, 23, 58));
  try {
    fakeHost();
    const date = new Date(2026, 5, 10, 23, 30).toISOString();
    const { container } = render(<List rows={[makeRow({ date }, sortedAs('meeting'))]} />);
    const shown = () => container.querySelector('time')!.textContent;
    expect(shown()).toBe('23:30');
    act(() => void vi.advanceTimersByTime(3 * MINUTE));
    expect(shown()).toBe('hier');
    act(() => void vi.advanceTimersByTime(DAY));
    expect(shown()).toBe('10 juin');
  } finally {
    vi.useRealTimers();
  }
});
