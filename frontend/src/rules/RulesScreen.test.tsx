import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { expect, test } from 'vitest';
import type { PresetWithMatches, ReplyMemoryItem, SenderRule } from '../bridge';
import { fakeHost } from '../testing/fakeHost';
import { t } from '../i18n';
import { Questions } from '../ui';
import { RulesScreen } from './RulesScreen';

const rule = (name: string) =>
  ({ id: name, name, enabled: true, conditions: [], bucket: 'filed', matches: 0 }) as unknown as PresetWithMatches;
const sender = (address: string) => ({ sender: address, bucket: 'filed' }) as SenderRule;
const memory = (subject: string) => ({ id: subject.length, sender: 'zoe@example.org', subject }) as ReplyMemoryItem;

test.each([
  ['a rule switched off', 'Factures', 'save_preset', (row: HTMLElement) => within(row).getByRole('switch')],
  [
    'a sender rule removed',
    'zoe@example.org',
    'set_sender_rule',
    (row: HTMLElement) => within(row).getByRole('button'),
  ],
  ['a reply forgotten', 'Devis cuisine', 'forget_reply', (row: HTMLElement) => within(row).getByRole('button')],
] as const)('%s that fails shows why on its own row, where the user is', async (_, name, command, control) => {
  fakeHost({
    list_presets: () => [rule('Factures'), rule('Lettres')],
    list_sender_rules: () => [sender('zoe@example.org'), sender('max@example.org')],
    list_reply_memory: () => [memory('Devis cuisine'), memory('Relance')],
    folders_to_server: () => ({ enabled: true, pending: [] }),
    [command]: () => Promise.reject('base de données verrouillée'),
  });
  render(<RulesScreen />);
  const row = await screen.findByRole('listitem', { name });
  fireEvent.click(control(row));
  const alert = await screen.findByRole('alert');
  expect(row.contains(alert)).toBe(true);
  expect(alert.textContent).toBe('base de données verrouillée');
});

test.each([
  ['changed', [{ ...rule('Factures'), name: 'Factures EDF', conditions: [{ type: 'from_domain', value: 'edf.fr' }] }]],
  ['removed', []],
])('a rule switched off after an agent %s it keeps what the agent did', async (_, byAgent) => {
  let presets = [rule('Factures')];
  const host = fakeHost({ list_presets: () => presets, folders_to_server: () => ({ enabled: true, pending: [] }) });
  render(<RulesScreen />);
  const row = await screen.findByRole('listitem', { name: 'Factures' });
  presets = byAgent as PresetWithMatches[];
  fireEvent.click(within(row).getByRole('switch'));
  await waitFor(() => expect(host.sent('list_presets').length).toBeGreaterThan(2));
  const saved = byAgent.map(({ matches: _, ...preset }) => ({ preset: { ...preset, enabled: false } }));
  expect(host.sent('save_preset')).toEqual(saved);
});

test.each([
  [
    'a rule removed',
    'Factures',
    true,
    () => within(screen.getByRole('region', { name: 'Mes règles' })).getByRole('list'),
  ],
  [
    'the last reply forgotten',
    'Relance',
    false,
    () => screen.getByRole('heading', { level: 1, name: 'Règles de tri' }),
  ],
])('once %s, the focus stays where the row was rather than going to the page', async (_, name, confirm, holder) => {
  let presets = [rule('Factures'), rule('Lettres')];
  let replies = [memory('Relance')];
  fakeHost({
    list_presets: () => presets,
    list_reply_memory: () => replies,
    delete_preset: ({ id }) => void (presets = presets.filter((preset) => preset.id !== id)),
    forget_reply: () => void (replies = []),
    folders_to_server: () => ({ enabled: true, pending: [] }),
  });
  render(
    <>
      <RulesScreen />
      <Questions />
    </>,
  );
  const row = await screen.findByRole('listitem', { name });
  // A click in jsdom moves no focus: the button is given it first, as a real click would.
  const remove = within(row).getAllByRole('button').at(-1)!;
  remove.focus();
  fireEvent.click(remove);
  if (confirm)
    fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: 'Retirer la règle' }));
  await waitFor(() => expect(row.isConnected).toBe(false));
  await waitFor(() => expect(document.activeElement).toBe(holder()));
});

test('a setting of server folders that could not be read shows why, with no switch to turn', async () => {
  fakeHost({ folders_to_server: () => Promise.reject('base verrouillée') });
  render(<RulesScreen />);
  const card = await screen.findByRole('region', { name: t('toServer.title') });
  expect((await within(card).findByRole('alert')).textContent).toContain('base verrouillée');
  expect(within(card).queryByRole('switch')).toBeNull();
});
