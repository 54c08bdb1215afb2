import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { expect, test } from 'vitest';
import type { MailRow, Preset, PresetDraft } from '../bridge';
import { fakeHost } from '../testing/fakeHost';
import { RuleComposer } from './RuleComposer';

const preset = { id: '', name: 'Newsletters', enabled: true, conditions: [], bucket: 'filed' } as unknown as Preset;
const draft: PresetDraft = { preset, folder_path: 'Lectures', summary: 'Les newsletters iront dans Lectures.' };

test.for([
  ['rephrased', 'Reformuler'],
  ['created', 'Créer la règle'],
])('once a proposal is %s, the focus is back on the sentence', async ([, pressed]) => {
  fakeHost({ suggest_preset: () => draft, create_preset: () => preset });
  render(<RuleComposer />);
  fireEvent.change(screen.getByRole('textbox'), { target: { value: 'range les newsletters' } });
  fireEvent.click(screen.getByRole('button', { name: 'Proposer' }));

  // A click in jsdom moves no focus: the button is given it first, as a real click would.
  const button = await screen.findByRole('button', { name: pressed! });
  button.focus();
  fireEvent.click(button);
  expect(await screen.findByRole('textbox', { name: 'Ta règle, en une phrase' })).toBe(document.activeElement);
});

test("the sentence of the rules screen outlives it until its rule is created, and stays out of a mail's", async () => {
  fakeHost({ suggest_preset: () => draft, create_preset: () => preset });
  const sentence = () => screen.getByRole<HTMLInputElement>('textbox', { name: 'Ta règle, en une phrase' });
  const left = render(<RuleComposer />);
  fireEvent.change(sentence(), { target: { value: 'range les factures' } });
  left.unmount();

  const mail = render(<RuleComposer mail={{ email: { account_id: 'anna' }, uid: 7 } as MailRow} />);
  expect(sentence().value).toBe('');
  mail.unmount();
  render(<RuleComposer />);
  expect(sentence().value).toBe('range les factures');

  fireEvent.click(screen.getByRole('button', { name: 'Proposer' }));
  fireEvent.click(await screen.findByRole('button', { name: 'Créer la règle' }));
  await screen.findByRole('textbox', { name: 'Ta règle, en une phrase' });
  cleanup();
  render(<RuleComposer />);
  expect(sentence().value).toBe('');
});
