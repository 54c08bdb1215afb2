import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { expect, onTestFinished, test } from 'vitest';
import { handleShortcut } from '../mailbox/shortcuts';
import { mailbox, useMailbox } from '../mailbox/state';
import { fakeHost } from '../testing/fakeHost';
import { Dialog } from '../ui';
import { releaseNotes } from './releases';
import { WhatsNew } from './WhatsNew';

const escape = (target: Element) => fireEvent.keyDown(target, { key: 'Escape' });
// The card decides once the key has gone past every listener.
const keyHandled = () => new Promise((done) => setTimeout(done));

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

test('Escape closes the card as its button does, once neither a dialog, a field nor a selection takes the key', async () => {
  const version = releaseNotes[0]!.version;
  fakeHost({ 'shell:version': () => version });
  localStorage.setItem('plivet.seenVersion', '0.0.1');
  window.addEventListener('keydown', handleShortcut);
  onTestFinished(() => window.removeEventListener('keydown', handleShortcut));
  useMailbox.setState({ markedKeys: ['a', 'b'] });
  render(<Page />);
  const card = await screen.findByRole('region', { name: `Plivet est passé en version ${version}` });
  expect(localStorage.getItem('plivet.seenVersion')).toBe(version);

  escape(screen.getByRole('dialog'));
  expect(screen.queryByRole('dialog')).toBeNull();
  escape(screen.getByRole('textbox', { name: 'Rechercher' }));
  await keyHandled();
  expect(card.isConnected).toBe(true);
  expect(mailbox().markedKeys).toHaveLength(2);

  escape(document.body);
  await keyHandled();
  expect(mailbox().markedKeys).toEqual([]);
  expect(card.isConnected).toBe(true);

  escape(document.body);
  await waitFor(() => expect(card.isConnected).toBe(false));
});
