import { act, fireEvent, render, screen } from '@testing-library/react';
import { expect, test } from 'vitest';
import type { SignatureSettings } from '../bridge';
import { HOME, WORK } from '../bridge/demo/rows';
import { deferred, fakeHost } from '../testing/fakeHost';
import { Questions } from '../ui';
import { SignatureStrip } from './SignatureStrip';

const stored = (html: string): SignatureSettings => ({ html, text: html, new_mail: true, replies: true });
const strip = () =>
  render(
    <>
      <SignatureStrip accountId={WORK} kind="new_mail" choice={null} onChoice={() => {}} />
      <Questions />
    </>,
  );

test('a signature that cannot be read says why under the composer', async () => {
  fakeHost({ get_signature: () => Promise.reject('database is locked') });
  strip();
  expect((await screen.findByRole('alert')).textContent).toBe('database is locked');
});

test('the strip shows the saved signature once a save ends after its editor was closed', async () => {
  const saving = deferred<SignatureSettings>();
  fakeHost({
    get_signature: () => stored('Camille'),
    list_accounts: () => [{ id: WORK, email: WORK }],
    set_signature: () => saving.promise,
  });
  const { container } = strip();
  fireEvent.click(await screen.findByRole('button', { name: 'Modifier' }));
  fireEvent.click(await screen.findByRole('button', { name: 'Enregistrer' }));
  fireEvent.click(screen.getByRole('button', { name: 'Annuler' }));
  expect(screen.queryByRole('dialog')).toBeNull();

  await act(async () => saving.resolve(stored('Camille Roy')));
  expect(container.querySelector('iframe')!.srcdoc).toContain('Camille Roy');
});

test("a mail moved to an account whose signature cannot be read says why, and no longer shows the first account's", async () => {
  fakeHost({
    get_signature: ({ accountId }) => (accountId === WORK ? stored('Camille') : Promise.reject('database is locked')),
  });
  const { container, rerender } = strip();
  await screen.findByText('Signature');
  rerender(<SignatureStrip accountId={HOME} kind="new_mail" choice={null} onChoice={() => {}} />);
  await screen.findByRole('alert');
  expect(container.querySelector('iframe')).toBeNull();
});
