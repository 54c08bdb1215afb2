import { act, renderHook } from '@testing-library/react';
import { beforeEach, expect, test, vi } from 'vitest';
import { makeRow } from '../bridge/demo/rows';
import { fakeHost } from '../testing/fakeHost';
import { useNewMail, type MailOrigin } from './newMail';

beforeEach(() => void vi.useFakeTimers());

const wait = (ms = 0) => act(() => vi.advanceTimersByTimeAsync(ms));

function compose(origin?: MailOrigin) {
  const { result } = renderHook(() => useNewMail('alice', origin, vi.fn()));
  return result;
}

test('a mail without a subject is refused before the countdown, unless it forwards one', async () => {
  const host = fakeHost({ compose_send: () => 'bob@example.org' });
  const mail = compose();
  act(() => mail.current.change({ to: 'bob@example.org', subject: ' \n ' }));
  act(() => mail.current.send());
  expect(mail.current.undo.counting).toBe(false);
  expect(mail.current.error).toBe('Ajoute un objet : sans lui, le mail risque de passer pour du spam.');
  await act(() => mail.current.schedule('2026-03-11T09:00'));
  expect(host.commands()).toEqual([]);

  const forward = compose({ kind: 'forward', row: makeRow() });
  act(() => forward.current.change({ to: 'bob@example.org', subject: '' }));
  act(() => forward.current.send());
  expect(forward.current.undo.counting).toBe(true);
  expect(forward.current.error).toBeNull();
  for (let second = 0; second < 5; second++) await wait(1000);
  expect(host.sent('compose_send')).toHaveLength(1);
});

test('recipients are asked for before the subject', () => {
  fakeHost();
  const mail = compose();
  act(() => mail.current.send());
  expect(mail.current.error).toBe('Ajoute au moins un destinataire.');
});

test('a reopened draft keeps its urgency and whether it was signed', async () => {
  const forwarded = '---------- Message transféré ----------\nDe : Bob\n\nVoici.\n\n-- \nBob';
  const drafts: { body: string; headers: [string, string][]; signature: boolean; urgent: boolean }[] = [
    { body: 'Bonjour\n\n-- \nCamille', headers: [['X-Priority', '1 (Highest)']], signature: true, urgent: true },
    { body: '-- \nCamille', headers: [['Importance', 'High']], signature: true, urgent: true },
    { body: 'Bonjour', headers: [['X-Priority', '3 (Normal)']], signature: false, urgent: false },
    // A signature of pictures alone leaves only its separator, whose blank the reading of the draft trims.
    { body: 'Bonjour\n\n--', headers: [], signature: true, urgent: false },
    // The forwarded mail's signature is not the user's.
    { body: `Tiens.\n\n${forwarded}`, headers: [], signature: false, urgent: false },
    { body: `Tiens.\n\n-- \nCamille\n\n${forwarded}`, headers: [], signature: true, urgent: false },
  ];
  for (const { body, headers, ...kept } of drafts) {
    const host = fakeHost({ compose_draft: () => 'Brouillons' });
    const mail = compose({ kind: 'draft', row: makeRow({ body_text: body, headers }, { folder: 'Drafts' }) });
    await act(() => mail.current.saveDraft());
    expect(host.sent('compose_draft')[0]?.mail, body).toMatchObject({ ...kept, draft: { folder: 'Drafts' } });
  }
});
