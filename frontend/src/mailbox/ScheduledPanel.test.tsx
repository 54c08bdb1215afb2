import { fireEvent, render, waitFor } from '@testing-library/react';
import { expect, test } from 'vitest';
import type { ScheduledItem } from '../bridge';
import { WORK } from '../bridge/demo/rows';
import { fakeHost } from '../testing/fakeHost';
import { ScheduledPanel } from './ScheduledPanel';
import { useMailbox } from './state';

test('a send that will be tried again says so, and one given up does not, each with one full stop', () => {
  fakeHost();
  const send = { send_at: '2026-03-10T09:05:00Z', account_id: WORK, subject: 'Devis', error: '451 Try later.' };
  const scheduled = [
    { ...send, id: 1, given_up: false },
    { ...send, id: 2, given_up: true, error: 'le compte de cet envoi a été retiré de Plivet' },
  ] as ScheduledItem[];
  useMailbox.setState({ scheduled });

  const { getAllByRole } = render(<ScheduledPanel />);
  expect(getAllByRole('alert').map((notice) => notice.textContent)).toEqual([
    'Pas encore parti : 451 Try later. Plivet réessaie.',
    'Plivet ne réessaie plus : le compte de cet envoi a été retiré de Plivet.',
  ]);
});

test('a send that leaves or is cancelled leaves the focus in the panel', async () => {
  const item = { id: 1, send_at: '2026-03-10T09:05:00Z', account_id: WORK, subject: 'Devis', error: null };
  let scheduled = [item, { ...item, id: 2, subject: 'Relance' }] as ScheduledItem[];
  const drop = ({ id }: Record<string, unknown>) => void (scheduled = scheduled.filter((kept) => kept.id !== id));
  fakeHost({ list_scheduled: () => scheduled, send_scheduled_now: drop, cancel_scheduled: drop });
  useMailbox.setState({ scheduled });
  const { getAllByRole, getByRole } = render(<ScheduledPanel />);

  for (const name of ['Envoyer maintenant', "Annuler l'envoi"]) {
    // A click in jsdom moves no focus: the button is given it first, as a real click would.
    const [button] = getAllByRole('button', { name: new RegExp(name) });
    button!.focus();
    fireEvent.click(button!);
    await waitFor(() => expect(document.activeElement).toBe(getByRole('region', { name: 'Envois programmés' })));
  }
  expect(scheduled).toEqual([]);
});
