import { act, render, screen, waitFor } from '@testing-library/react';
import { expect, test } from 'vitest';
import { fakeHost } from '../testing/fakeHost';
import { releaseNotes } from '../updates/releases';
import { AppShell } from './AppShell';
import { closeGuide, useShell } from './state';

test('a newer version waits for the guide opened at a start without account, and is marked seen once shown', async () => {
  const version = releaseNotes[0]!.version;
  fakeHost({ 'shell:version': () => version });
  localStorage.setItem('plivet.seenVersion', '0.0.1');
  render(<AppShell />);
  await waitFor(() => expect(useShell.getState().guideOpen).toBe(true));
  expect(screen.queryByRole('region', { name: `Plivet est passé en version ${version}` })).toBeNull();
  expect(localStorage.getItem('plivet.seenVersion')).toBe('0.0.1');

  act(closeGuide);
  await screen.findByRole('region', { name: `Plivet est passé en version ${version}` });
  expect(localStorage.getItem('plivet.seenVersion')).toBe(version);
});
