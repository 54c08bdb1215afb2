import { fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { expect, test } from 'vitest';
import { fakeHost } from '../testing/fakeHost';
import { Dialog } from '../ui';
import { releaseNotes } from './releases';
import { WhatsNew } from './UpdateWatcher';

const escape = (target: Element) => fireEvent.keyDown(target, { key: 'Escape' });

function Page() {
  const [dialog, setDialog] = useState(true);
  return (
    <>
      <WhatsNew />
      <input aria-label="Rechercher" />
      {dialog && <Dialog title="Réglages" onClose={() => setDialog(false)} />}
    </>
  );
}

test('Escape closes the card as its button does, once neither a dialog nor a field takes the key', async () => {
  const version = releaseNotes[0]!.version;
  fakeHost({ 'shell:version': () => version });
  localStorage.setItem('plivet.seenVersion', '0.0.1');
  render(<Page />);
  const card = await screen.findByRole('region', { name: `Plivet est passé en version ${version}` });
  expect(localStorage.getItem('plivet.seenVersion')).toBe(version);

  escape(screen.getByRole('dialog'));
  expect(screen.queryByRole('dialog')).toBeNull();
  escape(screen.getByRole('textbox', { name: 'Rechercher' }));
  expect(card.isConnected).toBe(true);

  escape(document.body);
  expect(card.isConnected).toBe(false);
});
