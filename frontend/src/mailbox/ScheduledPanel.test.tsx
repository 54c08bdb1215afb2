import { render } from '@testing-library/react';
import { expect, test } from 'vitest';
import type { ScheduledItem } from '../bridge';
import { WORK } from '../bridge/demo/rows';
import { fakeHost } from '../testing/fakeHost';
import { ScheduledPanel } from './ScheduledPanel';
import { useMailbox } from './state';

test('a send that will be tried again says so, and one given up does not', () => {
  fakeHost();
  const send = { send_at: '2026-03-10T09:05:00Z', account_id: WORK, subject: 'Devis', error: '451 later' };
  const scheduled = [
    { ...send, id: 1, given_up: false },
    { ...send, id: 2, given_up: true, error: 'le compte de cet envoi a été retiré de Plivet' },
  ] as ScheduledItem[];
  useMailbox.setState({ scheduled });

  const { getAllByRole } = render(<ScheduledPanel />);
  expect(getAllByRole('alert').map((notice) => notice.textContent)).toEqual([
    'Pas encore parti : 451 later. Plivet réessaie.',
    'Plivet ne réessaie plus : le compte de cet envoi a été retiré de Plivet.',
  ]);
});
