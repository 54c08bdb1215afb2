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

function Row({ agent = codex }: { agent?: AgentClient }) {
  const [client, setClient] = useState(agent);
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

test('the Claude application is tested when the user asks, and only then, since it names no program', async () => {
  const host = fakeHost({ agent_test: () => 40 });
  render(<Row agent={{ ...codex, id: 'claude_desktop', name: 'Claude (application)', prompt: null }} />);

  fireEvent.click(screen.getByRole('button', { name: 'Brancher' }));
  fireEvent.click(await screen.findByRole('button', { name: 'Tester' }));
  await screen.findByText('Ça marche : Claude (application) voit 40 outils de Plivet.');
  expect(host.sent('agent_test')).toEqual([{ id: 'claude_desktop' }]);
});
