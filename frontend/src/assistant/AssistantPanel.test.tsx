import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, expect, test } from 'vitest';
import { fakeHost } from '../testing/fakeHost';
import { AssistantPanel } from './AssistantPanel';
import { resetConversation } from './conversation';

beforeEach(resetConversation);
// jsdom scrolls nothing, and has no such method.
Element.prototype.scrollIntoView = () => {};

// A click in jsdom moves no focus: each button is given it first, as a real click would.
const press = async (name: string) => {
  const button = await screen.findByRole('button', { name });
  button.focus();
  fireEvent.click(button);
};

test('the focus stays in the panel when the example or the buttons that were pressed go', async () => {
  const pending = { tool: 'plivet_create_server_folder', arguments: {}, summary: 'Créer le dossier Chantiers' };
  fakeHost({
    assistant_chat: () => ({ reply: null, steps: [], history: [], pending }),
    assistant_confirm: () => ({ reply: 'Voilà.', steps: [], history: [] }),
  });
  render(<AssistantPanel />);
  const field = screen.getByRole('textbox', { name: "Message à l'assistant" });

  await press('Fais-moi le point sur ma boîte');
  expect(document.activeElement).toBe(field);
  field.blur();
  await press('Oui, vas-y');
  await screen.findByText('Voilà.');
  await waitFor(() => expect(document.activeElement).toBe(field));
});

test('the focus comes back to the field when dictation takes away the button that had it', async () => {
  fakeHost({ dictation_ready: () => false });
  render(<AssistantPanel />);
  const field = screen.getByRole('textbox', { name: "Message à l'assistant" });

  // The microphone button turns off while the download is offered, and the offer goes once declined.
  await press('Dicter');
  await screen.findByText(/La dictée a besoin d'un modèle/);
  expect(document.activeElement).toBe(field);
  await press('Annuler la dictée');
  await waitFor(() => expect(screen.queryByText(/La dictée a besoin d'un modèle/)).toBeNull());
  expect(document.activeElement).toBe(field);
});

test('the focus comes back to the field when a dictation notice is dismissed', async () => {
  // This page has no microphone at all.
  fakeHost({ dictation_ready: () => true });
  render(<AssistantPanel />);
  const field = screen.getByRole('textbox', { name: "Message à l'assistant" });
  await press('Dicter');
  await screen.findByText(/n'a pas accès au micro/);
  await press('Fermer');
  await waitFor(() => expect(screen.queryByText(/n'a pas accès au micro/)).toBeNull());
  expect(document.activeElement).toBe(field);
});

test('the focus stays in the field when the message is sent with the button, which then turns off', async () => {
  fakeHost({ assistant_chat: () => ({ reply: 'Trois.', steps: [], history: [] }) });
  render(<AssistantPanel />);
  const field = screen.getByRole('textbox', { name: "Message à l'assistant" });
  fireEvent.change(field, { target: { value: 'Combien de mails non lus ?' } });
  await press('Envoyer le message');
  await screen.findByText('Trois.');
  expect(document.activeElement).toBe(field);
});
