import { act, renderHook } from '@testing-library/react';
import { expect, onTestFinished, test, vi } from 'vitest';
import { makeRow } from '../bridge/demo/rows';
import { useNewMail } from '../compose/newMail';
import { useReply } from '../compose/useReply';
import { useUndoSend } from '../compose/useUndoSend';
import { onPageEvent } from '../lib/pageEvents';
import { deferred, fakeHost } from '../testing/fakeHost';
import { finishWritingAtQuit, relayStoreChanges } from './pageHandlers';

test('a burst of outside writes causes one reload', () => {
  vi.useFakeTimers();
  const host = fakeHost();
  const reload = vi.fn();
  onTestFinished(relayStoreChanges());
  onTestFinished(onPageEvent('plivet:mailbox-changed', reload));
  for (let i = 0; i < 3; i++) {
    host.emit('store-changed');
    vi.advanceTimersByTime(700);
  }
  expect(reload).not.toHaveBeenCalled();
  vi.advanceTimersByTime(100);
  expect(reload).toHaveBeenCalledOnce();
});

test.for([
  ['leaves', true, false],
  ['cannot leave, which calls the quit off', false, true],
] as const)(
  'a quit sends the mail in its countdown once, and is answered after the send, which %s',
  async ([, left, unsent]) => {
    vi.useFakeTimers();
    const host = fakeHost();
    onTestFinished(finishWritingAtQuit());
    expect(host.sent('shell:listening_for_quit')).toHaveLength(1);
    const delivery = deferred<boolean>();
    const counting = vi.fn(() => delivery.promise);
    const idle = vi.fn(async () => true);
    const composer = renderHook(() => useUndoSend(counting));
    renderHook(() => useUndoSend(idle));
    act(() => composer.result.current.start());

    host.emit('quitting', 4);
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(counting).toHaveBeenCalledOnce();
    expect(idle).not.toHaveBeenCalled();
    expect(host.sent('shell:ready_to_quit')).toEqual([]);

    await act(async () => delivery.resolve(left));
    expect(host.sent('shell:ready_to_quit')).toEqual([{ quit: 4, unsent }]);
  },
);

test('a quit keeps a new mail being written in Drafts, and is called off when it cannot', async () => {
  vi.useFakeTimers();
  let store = async () => 'Brouillons';
  const host = fakeHost({ compose_draft: () => store() });
  onTestFinished(finishWritingAtQuit());
  const quit = async (id: number) => {
    host.emit('quitting', id);
    await act(() => vi.advanceTimersByTimeAsync(0));
    return host.sent('shell:ready_to_quit').at(-1);
  };
  const untouched = renderHook(() => useNewMail('alice', undefined, vi.fn()));
  expect(await quit(1)).toEqual({ quit: 1, unsent: false });
  expect(host.sent('compose_draft')).toEqual([]);

  const closed = vi.fn();
  const written = renderHook(() => useNewMail('alice', undefined, closed));
  act(() => written.result.current.change({ to: 'bob@example.org', body: 'Bonjour' }));
  store = () => Promise.reject('Brouillons introuvable');
  expect(await quit(2)).toEqual({ quit: 2, unsent: true });
  expect(written.result.current.error).toBe('Brouillons introuvable');
  expect(closed).not.toHaveBeenCalled();

  store = async () => 'Brouillons';
  expect(await quit(3)).toEqual({ quit: 3, unsent: false });
  expect(host.sent('compose_draft')).toMatchObject(
    [1, 2].map(() => ({ mail: { to: 'bob@example.org', body: 'Bonjour' } })),
  );
  expect(closed).toHaveBeenCalledOnce();
  untouched.unmount();
});

test.for([
  ['its keeping in Drafts', 'saved', 'compose_draft', false],
  ['its keeping in Drafts', 'failed', 'compose_draft', true],
  ['its send', 'left', 'compose_send', false],
  ['its send', 'failed', 'compose_send', true],
] as const)('a quit while a new mail waits on %s is answered once that has %s', async ([, , command, unsent]) => {
  vi.useFakeTimers();
  const answer = deferred<string>();
  const host = fakeHost({ [command]: () => answer.promise });
  onTestFinished(finishWritingAtQuit());
  const closed = vi.fn();
  const mail = renderHook(() => useNewMail('alice', undefined, closed));
  act(() => mail.result.current.change({ to: 'bob@example.org', subject: 'Jeudi', body: 'Bonjour' }));
  if (command === 'compose_draft') await act(async () => void mail.result.current.saveDraft());
  else {
    act(() => mail.result.current.send());
    for (let second = 0; second < 5; second++) await act(() => vi.advanceTimersByTimeAsync(1000));
  }
  expect(host.sent(command)).toHaveLength(1);

  host.emit('quitting', 9);
  await act(() => vi.advanceTimersByTimeAsync(0));
  expect(host.sent('shell:ready_to_quit')).toEqual([]);
  if (unsent) answer.reject('serveur injoignable');
  else answer.resolve('Brouillons');
  await act(() => vi.advanceTimersByTimeAsync(0));
  expect(host.sent('shell:ready_to_quit')).toEqual([{ quit: 9, unsent }]);
  expect(host.sent(command)).toHaveLength(1);
  expect(closed).toHaveBeenCalledTimes(unsent ? 0 : 1);
  expect(mail.result.current.error).toBe(unsent ? 'serveur injoignable' : null);
});

test('a quit stores a reply as it stands, without waiting for a pause, and is called off when it cannot', async () => {
  vi.useFakeTimers();
  let store = async () => null;
  const host = fakeHost({ save_reply_draft: () => store() });
  onTestFinished(finishWritingAtQuit());
  const events = { onClose: vi.fn(), onSent: vi.fn(), onDraftChanged: vi.fn(), onLateFailure: vi.fn() };
  const reply = renderHook(() => useReply(makeRow(), 'manual', events));
  await act(() => vi.advanceTimersByTimeAsync(0));
  act(() => reply.result.current.change({ body: 'Merci, à jeudi' }));

  host.emit('quitting', 5);
  await act(() => vi.advanceTimersByTimeAsync(0));
  expect(host.sent('save_reply_draft')).toMatchObject([{ body: 'Merci, à jeudi' }]);
  expect(host.commands().slice(-2)).toEqual(['save_reply_draft', 'shell:ready_to_quit']);
  expect(host.sent('shell:ready_to_quit')).toEqual([{ quit: 5, unsent: false }]);

  store = () => Promise.reject('base verrouillée');
  act(() => reply.result.current.change({ body: 'Merci, à vendredi' }));
  host.emit('quitting', 6);
  await act(() => vi.advanceTimersByTimeAsync(0));
  expect(host.sent('shell:ready_to_quit').at(-1)).toEqual({ quit: 6, unsent: true });
  expect(reply.result.current.error).toBe('base verrouillée');
});

test('a quit keeps in Drafts the replies to mail outside the inbox, and is called off when it cannot', async () => {
  vi.useFakeTimers();
  let store = async () => 'Brouillons';
  const host = fakeHost({
    reply_preview: ({ uid }) => ({ to: `sender${uid}@example.org`, subject: `Re: mail ${uid}`, others: [] }),
    compose_draft: () => store(),
  });
  onTestFinished(finishWritingAtQuit());
  const quit = async (id: number) => {
    host.emit('quitting', id);
    await act(() => vi.advanceTimersByTimeAsync(0));
    return host.sent('shell:ready_to_quit').at(-1);
  };
  const events = { onClose: vi.fn(), onSent: vi.fn(), onDraftChanged: vi.fn(), onLateFailure: vi.fn() };
  const write = async (uid: number, text: { body: string; cc?: string[] }) => {
    const reply = renderHook(() =>
      useReply(makeRow({ subject: 'Devis' }, { uid, folder: 'Archives' }), 'manual', events),
    );
    await act(() => vi.advanceTimersByTimeAsync(0));
    act(() => reply.result.current.change(text));
    return reply;
  };
  (await write(31, { body: 'Fermé avant' })).unmount();
  const open = await write(32, { body: 'Encore ouvert', cc: ['carol@example.org'] });

  expect(await quit(6)).toEqual({ quit: 6, unsent: false });
  expect(host.sent('compose_draft')).toEqual(
    expect.arrayContaining([
      {
        mail: expect.objectContaining({
          to: 'sender31@example.org',
          subject: 'Re: mail 31',
          body: 'Fermé avant',
          answers: { folder: 'Archives', uid: 31 },
        }),
      },
      {
        mail: expect.objectContaining({
          to: 'sender32@example.org',
          cc: 'carol@example.org',
          subject: 'Re: mail 32',
          body: 'Encore ouvert',
        }),
      },
    ]),
  );
  expect(await quit(7)).toEqual({ quit: 7, unsent: false });
  expect(host.sent('compose_draft')).toHaveLength(2);

  // Told once why it was not kept, the user may quit without it.
  act(() => open.result.current.change({ body: 'Encore ouvert, et changé' }));
  store = () => Promise.reject('Brouillons introuvable');
  expect(await quit(8)).toEqual({ quit: 8, unsent: true });
  expect(open.result.current.error).toBe(
    "Ta réponse à « Devis » n'a pas pu être gardée dans les brouillons : Brouillons introuvable",
  );
  expect(await quit(9)).toEqual({ quit: 9, unsent: false });
  expect(host.sent('compose_draft')).toHaveLength(3);
  expect(host.sent('save_reply_draft')).toEqual([]);
});
