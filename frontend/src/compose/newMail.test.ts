import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { createElement, useLayoutEffect } from 'react';
import { beforeEach, expect, test, vi } from 'vitest';
import { makeRow } from '../bridge/demo/rows';
import { t } from '../i18n';
import { deferred, fakeHost } from '../testing/fakeHost';
import { Questions } from '../ui';
import * as files from '../ui/files';
import { keepOpenMailsNow, useNewMail, type MailOrigin } from './newMail';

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

test('a reopened draft keeps its urgency and whether it was signed, and shows only what the user wrote', async () => {
  const forwarded = '---------- Message transféré ----------\nDe : Bob\n\nVoici.\n\n-- \nBob';
  type Case = { stored: string; headers?: [string, string][]; text?: string; body: string; signature: boolean };
  const drafts: (Case & { urgent?: boolean })[] = [
    {
      stored: 'Bonjour\n\n-- \nCamille',
      headers: [['X-Priority', '1 (Highest)']],
      body: 'Bonjour',
      signature: true,
      urgent: true,
    },
    { stored: '-- \nCamille', headers: [['Importance', 'High']], body: '', signature: true, urgent: true },
    { stored: 'Bonjour', headers: [['X-Priority', '3 (Normal)']], body: 'Bonjour', signature: false },
    { stored: 'A\n-- \nB\n\n-- \nCamille', body: 'A\n-- \nB', signature: true },
    // Words that are not the account's signature stay, whether the user wrote them or the signature changed since,
    // and do not count as a signature, which would then be added under them.
    { stored: 'A\n-- \nB', body: 'A\n-- \nB', signature: false },
    { stored: 'Bonjour\n\n-- \nCamille', text: 'Camille Roux', body: 'Bonjour\n\n-- \nCamille', signature: false },
    { stored: 'Bonjour\n-- Camille', body: 'Bonjour\n-- Camille', signature: false },
    // A signature typed with its own separator goes with the one above it, or the two that older drafts hold.
    { stored: 'Bonjour\n\n-- \nCamille', text: '--\nCamille', body: 'Bonjour', signature: true },
    { stored: 'Bonjour\n\n-- \n-- \nCamille', text: '-- \nCamille', body: 'Bonjour', signature: true },
    // A signature of pictures alone leaves only its separator, whose blank the reading of the draft trims.
    { stored: 'Bonjour\n\n--', text: '', body: 'Bonjour', signature: true },
    // The forwarded mail's signature is not the user's.
    { stored: `Tiens.\n\n${forwarded}`, body: `Tiens.\n\n${forwarded}`, signature: false },
    { stored: `Tiens.\n\n-- \nCamille\n\n${forwarded}`, body: `Tiens.\n\n${forwarded}`, signature: true },
  ];
  for (const { stored, headers = [], text = 'Camille', urgent = false, ...kept } of drafts) {
    const host = fakeHost({ compose_draft: () => 'Brouillons', get_signature: () => ({ text }) });
    const mail = compose({ kind: 'draft', row: makeRow({ body_text: stored, headers }, { folder: 'Drafts' }) });
    await wait();
    await act(() => mail.current.saveDraft());
    expect(host.sent('compose_draft')[0]?.mail, stored).toMatchObject({ ...kept, urgent, draft: { folder: 'Drafts' } });
  }
});

test('a reopened draft loses its signature only while the user has not written in it or chosen', async () => {
  const signature = deferred<{ text: string }>();
  fakeHost({ get_signature: () => signature.promise });
  const typed = compose({ kind: 'draft', row: makeRow({ body_text: 'Bonjour\n\n-- \nCamille' }) });
  act(() => typed.current.change({ body: 'Bonjour Anne\n\n-- \nCamille', signature: false }));
  await act(async () => signature.resolve({ text: 'Camille' }));
  expect(typed.current.mail).toMatchObject({ body: 'Bonjour Anne\n\n-- \nCamille', signature: false });

  const closed = vi.fn();
  fakeHost({ get_signature: () => ({ text: 'Camille' }) });
  const { result } = renderHook(() =>
    useNewMail('alice', { kind: 'draft', row: makeRow({ body_text: 'Bonjour\n\n-- \nCamille' }) }, closed),
  );
  await wait();
  expect(result.current.mail.body).toBe('Bonjour');
  // Untouched, it closes without asking whether to keep it.
  act(() => void result.current.requestClose());
  expect(closed).toHaveBeenCalled();
});

test('a reopened draft shows its Bcc, goes without the one taken away, and waits for one that could not be read', async () => {
  const draft = () => ({ kind: 'draft' as const, row: makeRow({ to: [], subject: 'Quai' }, { folder: 'Drafts' }) });
  const host = fakeHost({
    draft_bcc: () => [{ name: 'Bob', email: 'bob@example.org' }],
    get_signature: () => ({ text: '' }),
    compose_send: () => 'sent',
  });
  const shown = compose(draft());
  await wait();
  expect(shown.current.mail.bcc).toBe('"Bob" <bob@example.org>');
  expect(host.sent('draft_bcc')).toEqual([{ accountId: 'alice', folder: 'Drafts', uid: expect.any(Number) }]);
  act(() => shown.current.change({ bcc: '' }));
  act(() => shown.current.send());
  expect(shown.current.error).toBe('Ajoute au moins un destinataire.');
  act(() => shown.current.change({ to: 'anne@example.org' }));
  act(() => shown.current.send());
  for (let second = 0; second < 5; second++) await wait(1000);
  expect(host.sent('compose_send')).toMatchObject([{ mail: { to: 'anne@example.org', bcc: '' } }]);

  let answers = [Promise.reject(new Error('serveur injoignable')), Promise.resolve([{ email: 'bob@example.org' }])];
  const unread = fakeHost({ draft_bcc: () => answers.shift(), get_signature: () => ({ text: '' }) });
  const waiting = compose(draft());
  await wait();
  expect(waiting.current.error).toBe('serveur injoignable');
  act(() => waiting.current.send());
  expect(waiting.current.undo.counting).toBe(false);
  // A keep asked while it is read again waits for it.
  let kept = Promise.resolve(false);
  act(() => void (kept = waiting.current.saveDraft()));
  await wait();
  expect(await kept).toBe(true);
  expect(unread.sent('compose_draft')).toMatchObject([{ mail: { bcc: 'bob@example.org' } }]);
  expect(answers).toEqual([]);
});

test.each(['countdown', 'close'] as const)(
  'a reopened draft sent before its Bcc is read leaves with it, after the %s',
  async (how) => {
    const bcc = deferred<{ email: string }[]>();
    const host = fakeHost({
      draft_bcc: () => bcc.promise,
      get_signature: () => ({ text: '' }),
      compose_send: () => 'sent',
    });
    const mail = compose({ kind: 'draft', row: makeRow({ to: [], subject: 'Quai' }, { folder: 'Drafts' }) });
    await wait();
    act(() => mail.current.send());
    if (how === 'close') await act(() => mail.current.requestClose());
    await act(async () => bcc.resolve([{ email: 'bob@example.org' }]));
    if (how === 'countdown') {
      expect(mail.current.undo.counting).toBe(true);
      for (let second = 0; second < 5; second++) await wait(1000);
    }
    await wait();
    expect(host.sent('compose_send')).toMatchObject([{ mail: { bcc: 'bob@example.org' } }]);
  },
);

test.each(['close', 'quit'] as const)(
  'a mail kept at a %s while a file is still being read keeps the file',
  async (how) => {
    const host = fakeHost({ compose_draft: () => 'Brouillons' });
    render(createElement(Questions));
    const mail = compose();
    act(() => mail.current.change({ to: 'bob@example.org' }));
    const read = deferred<string>();
    vi.spyOn(files, 'readAsDataUrl').mockReturnValueOnce(read.promise);
    act(() => void mail.current.attachments.add([new File(['abc'], 'devis.txt')]));
    if (how === 'close') {
      act(() => void mail.current.requestClose());
      await wait();
      fireEvent.click(screen.getByRole('button', { name: t('compose.keep') }));
      await wait();
    }
    // After a close, the quit waits for the same keep.
    let kept: Promise<boolean> = Promise.resolve(false);
    act(() => void (kept = keepOpenMailsNow()));
    await wait();
    expect(host.commands()).not.toContain('compose_draft');
    await act(async () => read.resolve('data:text/plain;base64,YWJj'));
    await wait();
    expect(await kept).toBe(true);
    expect(host.sent('compose_draft')).toMatchObject([{ mail: { files: [{ name: 'devis.txt', data: 'YWJj' }] } }]);
  },
);

test('a mail that a quit kept while the close question was open is not kept again', async () => {
  const host = fakeHost({ compose_draft: () => 'Brouillons' });
  render(createElement(Questions));
  const mail = compose();
  act(() => mail.current.change({ to: 'bob@example.org' }));
  act(() => void mail.current.requestClose());
  await wait();
  await act(() => keepOpenMailsNow());
  fireEvent.click(screen.getByRole('button', { name: t('compose.keep') }));
  await wait();
  expect(host.sent('compose_draft')).toHaveLength(1);
});

test.each(['close', 'quit'] as const)(
  'a reopened draft kept at a %s before its Bcc is read is kept with it',
  async (how) => {
    const bcc = deferred<{ email: string }[]>();
    const host = fakeHost({
      draft_bcc: () => bcc.promise,
      get_signature: () => ({ text: '' }),
      compose_draft: () => 'Brouillons',
    });
    render(createElement(Questions));
    const mail = compose({ kind: 'draft', row: makeRow({ subject: 'Quai' }, { folder: 'Drafts' }) });
    await wait();
    act(() => mail.current.change({ body: 'Bonjour' }));
    let kept: Promise<boolean> = Promise.resolve(false);
    if (how === 'close') {
      act(() => void mail.current.requestClose());
      await wait();
      fireEvent.click(screen.getByRole('button', { name: t('compose.keep') }));
    } else act(() => void (kept = keepOpenMailsNow()));
    await wait();
    expect(host.commands()).not.toContain('compose_draft');
    await act(async () => bcc.resolve([{ email: 'bob@example.org' }]));
    await wait();
    if (how === 'quit') expect(await kept).toBe(true);
    expect(host.sent('compose_draft')).toMatchObject([{ mail: { body: 'Bonjour', bcc: 'bob@example.org' } }]);
  },
);

test.each(['send after the keep', 'quit after the send'] as const)(
  'a reopened draft that the user chose to keep before its Bcc is read is kept and not sent, with a %s',
  async (order) => {
    const bcc = deferred<{ email: string }[]>();
    const host = fakeHost({
      draft_bcc: () => bcc.promise,
      get_signature: () => ({ text: '' }),
      compose_draft: () => 'Brouillons',
      compose_send: () => 'sent',
    });
    render(createElement(Questions));
    const mail = compose({ kind: 'draft', row: makeRow({ subject: 'Quai' }, { folder: 'Drafts' }) });
    await wait();
    act(() => mail.current.change({ body: 'Bonjour' }));
    if (order === 'send after the keep') {
      act(() => void mail.current.requestClose());
      await wait();
      fireEvent.click(screen.getByRole('button', { name: t('compose.keep') }));
      await wait();
      act(() => mail.current.send());
    } else {
      act(() => mail.current.send());
      act(() => void keepOpenMailsNow());
    }
    await act(async () => bcc.resolve([{ email: 'bob@example.org' }]));
    for (let second = 0; second < 6; second++) await wait(1000);
    expect(host.sent('compose_draft')).toHaveLength(1);
    expect(host.commands()).not.toContain('compose_send');
  },
);

test.each(['another file is read', 'the Bcc is read'] as const)(
  'a file added while a kept mail waits until %s is kept with it',
  async (waitingFor) => {
    const bcc = deferred<{ email: string }[]>();
    const host = fakeHost({
      draft_bcc: () => bcc.promise,
      get_signature: () => ({ text: '' }),
      compose_draft: () => 'Brouillons',
    });
    const origin = { kind: 'draft' as const, row: makeRow({ subject: 'Quai' }, { folder: 'Drafts' }) };
    const mail = compose(waitingFor === 'the Bcc is read' ? origin : undefined);
    await wait();
    act(() => mail.current.change({ to: 'bob@example.org', subject: 'Quai', body: 'Bonjour' }));
    const [first, second] = [deferred<string>(), deferred<string>()];
    const read = vi.spyOn(files, 'readAsDataUrl');
    if (waitingFor === 'another file is read') {
      read.mockReturnValueOnce(first.promise);
      act(() => void mail.current.attachments.add([new File(['abc'], 'devis.txt')]));
    }
    act(() => void mail.current.saveDraft());
    await wait();
    read.mockReturnValueOnce(second.promise);
    act(() => void mail.current.attachments.add([new File(['abc'], 'plan.txt')]));
    if (waitingFor === 'another file is read') await act(async () => first.resolve('data:text/plain;base64,YWJj'));
    else await act(async () => bcc.resolve([]));
    await wait();
    expect(host.commands()).not.toContain('compose_draft');
    await act(async () => second.resolve('data:text/plain;base64,YWJj'));
    await wait();
    expect(host.sent('compose_draft')).toHaveLength(1);
    expect(host.sent('compose_draft')[0]!.mail).toMatchObject({
      files: expect.arrayContaining([{ name: 'plan.txt', data: 'YWJj' }]),
    });
  },
);

test.each([
  ['urgency', { urgent: false }],
  ['signature', { signature: false }],
] as const)('a reopened draft whose %s alone the user changed is kept at a quit', async (_, change) => {
  const host = fakeHost({ get_signature: () => ({ text: 'Camille' }), compose_draft: () => 'Brouillons' });
  const row = makeRow({ body_text: 'Bonjour\n\n-- \nCamille', headers: [['X-Priority', '1']] }, { folder: 'Drafts' });
  const mail = compose({ kind: 'draft', row });
  await wait();
  act(() => mail.current.change(change));
  expect(await act(() => keepOpenMailsNow())).toBe(true);
  expect(host.sent('compose_draft')).toMatchObject([{ mail: { body: 'Bonjour', ...change } }]);
});

test('a blank new mail only marked urgent holds nothing to keep at a quit', async () => {
  const host = fakeHost();
  const mail = compose();
  act(() => mail.current.change({ urgent: true, signature: false }));
  expect(await act(() => keepOpenMailsNow())).toBe(true);
  expect(host.commands()).not.toContain('compose_draft');
});

test('a reopened draft sent just as its Bcc shows leaves with it', async () => {
  const bcc = deferred<{ email: string }[]>();
  const host = fakeHost({
    draft_bcc: () => bcc.promise,
    get_signature: () => ({ text: '' }),
    compose_send: () => 'sent',
  });
  const origin = { kind: 'draft' as const, row: makeRow({ to: [], subject: 'Quai' }, { folder: 'Drafts' }) };
  renderHook(() => {
    const mail = useNewMail('alice', origin, vi.fn());
    // As a key pressed once the Bcc is on screen, before the effects of that render have run.
    useLayoutEffect(() => void (mail.readingBcc || mail.send()), [mail.readingBcc]);
    return mail;
  });
  await wait();
  await act(async () => bcc.resolve([{ email: 'bob@example.org' }]));
  for (let second = 0; second < 6; second++) await wait(1000);
  expect(host.sent('compose_send')).toMatchObject([{ mail: { bcc: 'bob@example.org' } }]);
});
