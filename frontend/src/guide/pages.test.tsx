import { act, render, screen } from '@testing-library/react';
import { expect, test } from 'vitest';
import { fakeHost } from '../testing/fakeHost';
import { SetupPage } from './pages';
import { SETUP_STEPS } from './steps';

test('the mail step says which of its sign-ins this build lacks', async () => {
  fakeHost({ oauth_providers: () => ['microsoft'] });
  const mail = { ...SETUP_STEPS.find(({ id }) => id === 'mail')!, Screen: () => null };
  render(<SetupPage step={mail} />);
  await act(async () => undefined);
  expect(screen.getAllByRole('listitem').map(({ textContent }) => textContent)).toEqual([
    'Google (pas dans cette version)',
    'Microsoft',
  ]);
});
