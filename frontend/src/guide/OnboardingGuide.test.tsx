import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { expect, test } from 'vitest';
import { fakeHost } from '../testing/fakeHost';
import { OnboardingGuide } from './OnboardingGuide';

test('the last step keeps the focus in the guide when it puts its own button in place of the one pressed', async () => {
  fakeHost();
  render(<OnboardingGuide />);
  const guide = screen.getByRole('dialog');
  fireEvent.click(within(guide).getByRole('button', { name: /Tes agents/ }));
  // A click in jsdom moves no focus: the button is given it first, as a real press would.
  const later = within(guide).getByRole('button', { name: 'Plus tard' });
  later.focus();
  fireEvent.click(later);
  await screen.findByRole('button', { name: 'Ouvrir ma boîte' });
  await waitFor(() => expect(document.activeElement).toBe(guide));
});
