import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { useState } from 'react';
import { expect, test } from 'vitest';
import type { AgentClient } from '../bridge';
import { fakeHost } from '../testing/fakeHost';
import { Questions } from '../ui';
import { AgentRow } from './AgentRow';

const codex: AgentClient = {
  id: 'codex',
  name: 'Codex',
  detected: true,
  connected: false,
  config_path: null,
  prompt: 'Branche Plivet.',
};

function Row() {
  const [client, setClient] = useState(codex);
  const changed = async () => setClient((shown) => ({ ...shown, connected: !shown.connected }));
  return <AgentRow client={client} onChanged={changed} />;
}

// A click in jsdom moves no focus: each button is given it first, as a real click would.
const press = (button: HTMLElement) => {
  button.focus();
  fireEvent.click(button);
};

test('connecting and disconnecting leave the focus on the row, whose buttons they swap', async () => {
  fakeHost({ agent_test: () => 40 });
  render(
    <>
      <Row />
      <Questions />
    </>,
  );

  const row = screen.getByRole('listitem', { name: 'Codex' });
  press(screen.getByRole('button', { name: 'Brancher' }));
  await screen.findByRole('button', { name: 'Tester' });
  await waitFor(() => expect(row.contains(document.activeElement)).toBe(true));

  press(screen.getByRole('button', { name: 'Débrancher' }));
  press(within(await screen.findByRole('dialog')).getByRole('button', { name: 'Débrancher' }));
  await screen.findByRole('button', { name: 'Brancher' });
  await waitFor(() => expect(row.contains(document.activeElement)).toBe(true));
});
