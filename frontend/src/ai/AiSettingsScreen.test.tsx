import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { expect, onTestFinished, test } from 'vitest';
import type { ProviderInfo } from '../bridge';
import { useShell } from '../shell/state';
import { deferred, fakeHost } from '../testing/fakeHost';
import { AiSettingsScreen } from './AiSettingsScreen';
import { setLanguage } from '../i18n';
import { fallbackAfterSwitch, providerName } from './providers';

const provider = (id: string, has_key: boolean) => ({ id, label: id, requires_key: true, has_key }) as ProviderInfo;

test('a key that fails its test is never stored', async () => {
  const host = fakeHost({
    list_providers: () => [provider('openrouter_free', false)],
    test_api_key: () => Promise.reject('401'),
  });
  render(<AiSettingsScreen />);
  fireEvent.change(await screen.findByLabelText("Clé d'API"), { target: { value: 'wrong' } });
  fireEvent.click(screen.getByRole('button', { name: 'Enregistrer' }));
  expect((await screen.findByRole('alert')).textContent).toContain('OpenRouter');
  expect(host.sent('save_api_key')).toEqual([]);
});

test('a key saved with its button leaves the focus in the emptied field, the button turning off', async () => {
  fakeHost({ list_providers: () => [provider('openrouter_free', false)] });
  render(<AiSettingsScreen />);
  const field = await screen.findByLabelText("Clé d'API");
  fireEvent.change(field, { target: { value: 'sk-or-1' } });
  const save = screen.getByRole('button', { name: 'Enregistrer' });
  // A click in jsdom moves no focus: the button is given it first, as a real press would.
  save.focus();
  fireEvent.click(save);
  await waitFor(() => expect(field).toHaveProperty('value', ''));
  expect(document.activeElement).toBe(field);
});

test('a key saved after its screen was left shows as saved on the screen opened since', async () => {
  let stored = false;
  const tested = deferred<null>();
  fakeHost({
    list_providers: () => [provider('openrouter_free', stored)],
    test_api_key: () => tested.promise,
    save_api_key: () => void (stored = true),
  });
  const left = render(<AiSettingsScreen />);
  fireEvent.change(await screen.findByLabelText("Clé d'API"), { target: { value: 'sk-or-1' } });
  fireEvent.click(screen.getByRole('button', { name: 'Enregistrer' }));
  left.unmount();
  render(<AiSettingsScreen />);
  await screen.findByText('Clé manquante');

  tested.resolve(null);
  await screen.findByText('Clé enregistrée');
});

test('a stored fallback without its key is shown as it is, and can be taken away', async () => {
  useShell.setState({ providerId: 'anthropic' });
  onTestFinished(() => useShell.setState(useShell.getInitialState()));
  const host = fakeHost({
    list_providers: () => [provider('anthropic', true), provider('openai', false)],
    ai_fallback: () => 'openai',
  });
  render(<AiSettingsScreen />);
  const backup = await screen.findByRole<HTMLSelectElement>('combobox', { name: 'Fournisseur de secours' });
  await waitFor(() => expect(backup.value).toBe('openai'));
  fireEvent.change(backup, { target: { value: '' } });
  await waitFor(() => expect(host.sent('set_ai_fallback')).toEqual([{ providerId: null }]));
});

test.each([
  [null, true, 'old'],
  ['new', true, 'old'],
  ['third', true, 'third'],
  ['new', false, null],
  [null, false, null],
])('switching with the fallback %s, from a provider whose key is stored: %s', (fallback, hasKey, expected) => {
  expect(fallbackAfterSwitch(fallback, provider('old', hasKey), 'new')).toBe(expected);
});

test.each([
  ['openrouter_free', 'OpenRouter (free)', 'OpenRouter'],
  ['anthropic', 'Anthropic (Claude)', 'Anthropic'],
  ['local', 'Modèle local (llama-server / Ollama)', 'Local model'],
])('%s, labelled %s, is shown in English as %s', (id, label, shown) => {
  setLanguage('en');
  onTestFinished(() => setLanguage('fr'));
  expect(providerName({ id, label } as ProviderInfo)).toBe(shown);
});

test.each([
  ['anthropic', 'ArrowDown', 'openai'],
  ['anthropic', 'ArrowRight', 'openai'],
  ['anthropic', 'ArrowUp', 'openrouter_free'],
  ['anthropic', 'ArrowLeft', 'openrouter_free'],
  ['openai', 'ArrowDown', 'openrouter_free'],
])('from %s, %s moves to %s and chooses it, as in any group of radios', async (current, key, chosen) => {
  useShell.setState({ providerId: current });
  onTestFinished(() => useShell.setState(useShell.getInitialState()));
  const host = fakeHost({
    list_providers: () => ['openrouter_free', 'anthropic', 'openai'].map((id) => provider(id, true)),
  });
  render(<AiSettingsScreen />);
  await screen.findByRole('radio', { name: /openai/ });
  // The tab key stops at the chosen provider only.
  const tabbable = screen.getAllByRole('radio').filter((radio) => radio.tabIndex === 0);
  expect(tabbable).toEqual([screen.getByRole('radio', { checked: true })]);

  fireEvent.keyDown(tabbable[0]!, { key });
  await waitFor(() => expect(host.sent('set_ai_provider')).toEqual([{ providerId: chosen }]));
  expect(document.activeElement).toBe(screen.getByRole('radio', { checked: true }));
});

test('of the providers chosen while a choice is being saved, the last is saved after it and shown', async () => {
  useShell.setState({ providerId: 'openrouter_free' });
  onTestFinished(() => useShell.setState(useShell.getInitialState()));
  const saving = deferred<null>();
  const host = fakeHost({
    list_providers: () => ['openrouter_free', 'anthropic', 'openai', 'gemini'].map((id) => provider(id, false)),
    set_ai_provider: ({ providerId }) => (providerId === 'anthropic' ? saving.promise : null),
  });
  render(<AiSettingsScreen />);
  for (const name of [/anthropic/, /openai/, /gemini/]) fireEvent.click(await screen.findByRole('radio', { name }));
  expect(host.sent('set_ai_provider')).toEqual([{ providerId: 'anthropic' }]);

  saving.resolve(null);
  await waitFor(() => expect(screen.getByRole('radio', { checked: true }).textContent).toContain('gemini'));
  expect(host.sent('set_ai_provider')).toEqual([{ providerId: 'anthropic' }, { providerId: 'gemini' }]);
});

test('a provider chosen while the fallback is being saved is saved after it, and the fallback is kept', async () => {
  useShell.setState({ providerId: 'anthropic' });
  onTestFinished(() => useShell.setState(useShell.getInitialState()));
  const saving = deferred<null>();
  const host = fakeHost({
    list_providers: () => ['openrouter_free', 'anthropic', 'openai', 'gemini'].map((id) => provider(id, true)),
    set_ai_fallback: () => saving.promise,
  });
  render(<AiSettingsScreen />);
  const backup = await screen.findByRole<HTMLSelectElement>('combobox', { name: 'Fournisseur de secours' });
  fireEvent.change(backup, { target: { value: 'gemini' } });
  fireEvent.click(screen.getByRole('radio', { name: /openai/ }));
  saving.resolve(null);

  await waitFor(() => expect(host.sent('set_ai_provider')).toEqual([{ providerId: 'openai' }]));
  expect(host.sent('set_ai_fallback')).toEqual([{ providerId: 'gemini' }]);
  expect(backup.value).toBe('gemini');
});

test('a fallback that could not be read shows why, and a switch made then keeps the stored one', async () => {
  useShell.setState({ providerId: 'anthropic' });
  onTestFinished(() => useShell.setState(useShell.getInitialState()));
  const reads = [() => Promise.reject('base verrouillée'), () => 'gemini'];
  const host = fakeHost({
    list_providers: () => ['anthropic', 'openai', 'gemini'].map((id) => provider(id, true)),
    ai_fallback: () => reads.shift()!(),
  });
  render(<AiSettingsScreen />);
  expect((await screen.findByRole('alert')).textContent).toContain('base verrouillée');
  expect(screen.queryByRole('combobox', { name: 'Fournisseur de secours' })).toBeNull();

  fireEvent.click(screen.getByRole('radio', { name: /openai/ }));
  const backup = await screen.findByRole<HTMLSelectElement>('combobox', { name: 'Fournisseur de secours' });
  expect(backup.value).toBe('gemini');
  expect(screen.queryByRole('alert')).toBeNull();
  expect(host.sent('set_ai_provider')).toEqual([{ providerId: 'openai' }]);
  expect(host.sent('set_ai_fallback')).toEqual([]);
});

test('a key typed while the one before it is being tested stays in the field once that one is saved', async () => {
  const tested = deferred<null>();
  const host = fakeHost({
    list_providers: () => [provider('openrouter_free', false)],
    test_api_key: () => tested.promise,
  });
  render(<AiSettingsScreen />);
  const field = await screen.findByLabelText("Clé d'API");
  fireEvent.change(field, { target: { value: 'sk-or-1' } });
  fireEvent.click(screen.getByRole('button', { name: 'Enregistrer' }));
  fireEvent.change(field, { target: { value: 'sk-or-2' } });
  await act(async () => tested.resolve(null));
  expect(host.sent('save_api_key')).toMatchObject([{ apiKey: 'sk-or-1' }]);
  expect(field).toHaveProperty('value', 'sk-or-2');
});
