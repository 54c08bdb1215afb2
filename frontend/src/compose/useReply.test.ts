import { act, renderHook } from '@testing-library/react';
import { beforeEach, expect, test, vi } from 'vitest';
import { makeRow } from '../bridge/demo/rows';
import { deferred, fakeHost } from '../testing/fakeHost';
import { keepHeldRepliesNow, saveRepliesNow, useReply, type ReplyMode } from './useReply';
import { sendCountdownsNow } from './useUndoSend';

beforeEach(() => void vi.useFakeTimers());

const wait = (ms = 0) => act(() => vi.advanceTimersByTimeAsync(ms));

async function countDown() {
  for (let second = 0; second < 5; second++) await wait(1000);
}

async function compose(row = makeRow(), mode: ReplyMode = 'manual') {
  const events = { onClose: vi.fn(), onSent: vi.fn(), onDraftChanged: vi.fn(), onLateFailure: vi.fn() };
  const { result, unmount } = renderHook(() => useReply(row, mode, events));
  await wait();
  return {
    events,
    result,
    close: unmount,
    type: (body: string) => act(() => result.current.change({ body })),
    pick: async (file: File) => {
      act(() => void result.current.attachments.add([file]));
      await wait(10);
    },
    send: () => act(() => result.current.undo.start()),
  };
}

const savedDraft = {
  body: 'Merci !\n\n-- \nCamille',
  ai_draft: 'Merci.',
  instruction: 'court',
  attachments: [],
  cc: ['paul@example.org'],
  bcc: [],
};

test('a restored draft is sent once, with what the model had proposed', async () => {
  const host = fakeHost({ get_reply_draft: () => savedDraft, get_signature: () => ({ text: 'Camille' }) });
  const reply = await compose(makeRow(), 'ai');
  reply.send();
  await countDown();
  reply.close();
  await wait(10_000);
  expect(host.sent('send_reply')).toMatchObject([
    { body: 'Merci !', aiDraft: 'Merci.', instruction: 'court', cc: ['paul@example.org'] },
  ]);
  expect(host.commands()).not.toContain('draft_reply');
  expect(host.commands()).not.toContain('save_reply_draft');
});

// The server may have given the mail's UID to another mail since the composer opened.
test('the model, a send and a schedule name the mail by its Message-ID too', async () => {
  const host = fakeHost({ draft_reply: () => 'Merci.' });
  const messageId = 'devis@client.example';
  const reply = await compose(makeRow({ message_id: messageId }), 'ai');
  await act(() => reply.result.current.schedule('2026-03-11T08:00'));
  reply.send();
  await countDown();
  for (const command of ['draft_reply', 'schedule_reply', 'send_reply'] as const)
    expect(host.sent(command)).toMatchObject([{ messageId }]);
});

test('a restored draft loses only the signature of its account, not a separator line of its own', async () => {
  const words = 'Je passe demain.\n\n-- \nCamille, au 4e étage';
  fakeHost({ get_reply_draft: () => ({ ...savedDraft, body: words }), get_signature: () => ({ text: 'Camille' }) });
  expect((await compose()).result.current.text.body).toBe(words);
});

test('a cancelled countdown sends nothing, and closing during one sends at once', async () => {
  const host = fakeHost();
  const reply = await compose();
  reply.type('Bonjour');
  reply.send();
  await wait(1000);
  act(() => reply.result.current.undo.cancel());
  await countDown();
  expect(host.sent('send_reply')).toEqual([]);

  reply.send();
  reply.close();
  expect(host.sent('send_reply')).toHaveLength(1);
});

test('a send that fails after closing is reported and leaves its draft', async () => {
  const host = fakeHost({ send_reply: () => Promise.reject('refusé') });
  const reply = await compose();
  reply.type('Bonjour');
  reply.send();
  let sent: Promise<boolean> = Promise.resolve(true);
  act(() => void (sent = sendCountdownsNow()));
  reply.close();
  await wait();
  expect(await sent).toBe(false);
  expect(reply.events.onLateFailure).toHaveBeenCalledWith('refusé');
  expect(host.sent('save_reply_draft')).toMatchObject([{ body: 'Bonjour' }]);
  expect(host.commands()).not.toContain('delete_reply_draft');
});

test('a reply that is on its way is not offered again', async () => {
  const delivery = deferred<null>();
  fakeHost({ send_reply: () => delivery.promise });
  const row = makeRow({}, { folder: 'Archive' });
  const first = await compose(row);
  first.type('Bonjour');
  first.send();
  first.close();

  const second = await compose(row);
  expect(second.result.current.locked).toBe(true);
  delivery.resolve(null);
  await wait();
  expect(second.result.current).toMatchObject({ locked: false, text: { body: '' } });
});

// Both name the mail by its Message-ID too, which the inbox keeps when the server numbers it afresh.
test('copies given before any text are stored at once, as a text would be', async () => {
  const host = fakeHost();
  const reply = await compose(makeRow({ message_id: 'devis@client.example' }));
  act(() => reply.result.current.change({ cc: ['paul@example.org'] }));
  await wait();
  reply.type('Bonjour');
  await wait(1000);
  expect(host.commands().filter((command) => /^(save|keep)_/.test(command))).toEqual([
    'keep_reply_draft_copies',
    'save_reply_draft',
  ]);
  const messageId = 'devis@client.example';
  expect(host.sent('save_reply_draft')).toMatchObject([{ body: 'Bonjour', messageId }]);
  expect(host.sent('keep_reply_draft_copies')).toMatchObject([{ cc: ['paul@example.org'], messageId }]);
});

// The store keeps a draft with a blank text for its files and copies, which the user may then change or clear.
test('copies changed while the text is blank are stored, and the model writes a kept draft without text', async () => {
  const files = [{ path: '/tmp/devis.pdf', name: 'devis.pdf', size: 3, data: 'YWJj' }];
  const host = fakeHost({
    get_reply_draft: () => ({ ...savedDraft, body: '', attachments: [files[0]!.path] }),
    reply_draft_files: () => files,
    draft_reply: () => 'Merci.',
  });
  const reply = await compose(makeRow(), 'ai');
  expect(reply.result.current).toMatchObject({ text: { body: 'Merci.', cc: ['paul@example.org'] } });
  expect(reply.result.current.attachments.files).toMatchObject([{ path: '/tmp/devis.pdf' }]);

  reply.type(' ');
  await wait(1000);
  act(() => reply.result.current.change({ cc: [] }));
  await wait();
  reply.type('Bonjour');
  await wait(1000);
  expect(host.commands().filter((command) => /^(save|keep)_/.test(command))).toEqual([
    'save_reply_draft',
    'save_reply_draft',
    'keep_reply_draft_copies',
    'save_reply_draft',
  ]);
  expect(host.sent('save_reply_draft')).toMatchObject([{ body: 'Merci.' }, { body: '' }, { body: 'Bonjour' }]);
  expect(host.sent('keep_reply_draft_copies')).toMatchObject([{ cc: [] }]);
});

test('a draft that could not be read is not written over, and one whose files could not be is not sent', async () => {
  const host = fakeHost({ get_reply_draft: () => Promise.reject('base verrouillée') });
  const unread = await compose(makeRow(), 'ai');
  expect(unread.result.current).toMatchObject({ error: 'base verrouillée', locked: true, sendable: false });
  unread.type('Bonjour');
  await wait(1000);
  unread.close();
  expect(host.commands()).not.toContain('draft_reply');
  expect(host.commands().filter((command) => /^(save|keep|delete)_/.test(command))).toEqual([]);

  const withFiles = fakeHost({
    get_reply_draft: () => ({ ...savedDraft, attachments: ['/tmp/devis.pdf'] }),
    reply_draft_files: () => Promise.reject('fichier introuvable : /tmp/devis.pdf'),
  });
  const reply = await compose();
  expect(reply.result.current).toMatchObject({ text: { body: savedDraft.body }, locked: false, sendable: false });
  reply.type('Merci, à demain.');
  await wait(1000);
  expect(reply.result.current).toMatchObject({ error: 'fichier introuvable : /tmp/devis.pdf', sendable: false });
  expect(withFiles.sent('save_reply_draft')).toMatchObject([{ body: 'Merci, à demain.' }]);
});

test('a reply to a mail of another folder survives closing without touching the inbox drafts', async () => {
  const host = fakeHost();
  const row = makeRow({}, { folder: 'Clients' });
  const first = await compose(row);
  first.type('Bonjour');
  first.close();
  expect((await compose(row)).result.current.text.body).toBe('Bonjour');
  expect(host.commands().filter((command) => command.includes('reply_draft'))).toEqual([]);
});

test('a reply to a mail of another folder that holds only copies keeps them, and takes them to Drafts at quit', async () => {
  const host = fakeHost({ reply_preview: () => ({ to: 'bob@example.org', subject: 'Re: Devis', others: [] }) });
  const row = makeRow({}, { folder: 'Fournisseurs' });
  const first = await compose(row);
  act(() => first.result.current.change({ bcc: ['paul@example.org'] }));
  first.close();
  expect((await compose(row)).result.current.text).toMatchObject({ body: '', bcc: ['paul@example.org'] });
  expect(await keepHeldRepliesNow()).toBe(true);
  expect(host.sent('compose_draft')).toContainEqual({
    mail: expect.objectContaining({ to: 'bob@example.org', bcc: 'paul@example.org', body: '' }),
  });
});

test('an address still being typed is left to the close by the autosave that lands meanwhile', async () => {
  const host = fakeHost({
    keep_reply_draft_copies: ({ cc }) =>
      (cc as string[]).some((address) => address.endsWith('@'))
        ? Promise.reject('Adresse invalide : « paul@ ».')
        : null,
  });
  const reply = await compose();
  act(() => reply.result.current.type({ cc: 'paul@' }));
  reply.type('Bonjour');
  await wait(1000);
  expect(reply.result.current.error).toBeNull();
  expect(host.sent('save_reply_draft')).toMatchObject([{ body: 'Bonjour' }]);
  expect(host.sent('keep_reply_draft_copies')).toEqual([]);

  act(() => reply.result.current.type({ cc: 'paul@example.org' }));
  reply.close();
  await wait();
  expect(host.sent('keep_reply_draft_copies')).toMatchObject([{ cc: ['paul@example.org'] }]);
  expect(reply.events.onLateFailure).not.toHaveBeenCalled();
});

test('the text of a failed save goes once a later save works, not when one begun before it does', async () => {
  const body = deferred<null>();
  fakeHost({
    save_reply_draft: () => body.promise,
    keep_reply_draft_copies: ({ cc }) =>
      (cc as string[]).includes('paul@') ? Promise.reject('Adresse invalide : « paul@ ».') : null,
  });
  const reply = await compose();
  reply.type('Bonjour');
  await wait(1000);
  act(() => reply.result.current.change({ cc: ['paul@'] }));
  await wait();
  body.resolve(null);
  await wait();
  expect(reply.result.current.error).toBe('Adresse invalide : « paul@ ».');

  act(() => reply.result.current.change({ cc: ['paul@example.org'] }));
  await wait();
  expect(reply.result.current.error).toBeNull();

  // Nor when the later one left out the address being typed, which a quit had taken.
  act(() => reply.result.current.type({ cc: 'paul@' }));
  expect(await act(() => saveRepliesNow())).toBe(false);
  reply.type('Bonjour !');
  await wait(1000);
  expect(reply.result.current.error).toBe('Adresse invalide : « paul@ ».');
});

test('files over the size limit are refused', async () => {
  fakeHost();
  const { result } = await compose();
  await act(() => result.current.attachments.add([new File([new Uint8Array(19_000_000)], 'plans.pdf')]));
  expect(result.current).toMatchObject({ error: expect.stringContaining('18 Mo'), attachments: { files: [] } });
});

// The page reads a picked file as its contents, and the store keeps a draft's files by their path alone.
test('files picked and a brief typed for a reply come back with it until it is thrown away', async () => {
  const stored = { path: '/tmp/devis.pdf', name: 'devis.pdf', size: 3, data: 'YWJj' };
  const host = fakeHost({
    get_reply_draft: () => ({ ...savedDraft, attachments: [stored.path] }),
    reply_draft_files: () => [stored],
  });
  const row = makeRow();
  const first = await compose(row);
  await first.pick(new File(['plan'], 'plan.png'));
  act(() => first.result.current.typeBrief('propose jeudi'));
  first.close();

  const second = await compose(row);
  expect(second.result.current.attachments.files).toMatchObject([stored, { name: 'plan.png', data: 'cGxhbg==' }]);
  expect(second.result.current.typedBrief).toBe('propose jeudi');
  second.send();
  second.close();
  await wait();
  expect(host.sent('send_reply')).toMatchObject([{ files: [{ name: 'devis.pdf' }, { name: 'plan.png' }] }]);

  const third = await compose(row);
  expect(third.result.current.attachments.files).toEqual([stored]);
  expect(third.result.current.typedBrief).toBeNull();
});

test('a reply opened to be drafted at once asks the model with the brief that the user left typed', async () => {
  const host = fakeHost({ draft_reply: () => 'Jeudi me va.' });
  const row = makeRow();
  const first = await compose(row);
  act(() => first.result.current.typeBrief('propose jeudi'));
  first.close();
  await compose(row, 'ai');
  expect(host.sent('draft_reply')).toMatchObject([{ instruction: 'propose jeudi' }]);
});

test('a reply to a mail of another folder that holds only a picked file takes it to Drafts at quit', async () => {
  const host = fakeHost({ reply_preview: () => ({ to: 'bob@example.org', subject: 'Re: Devis', others: [] }) });
  const row = makeRow({}, { folder: 'Chantiers' });
  const reply = await compose(row);
  await reply.pick(new File(['plan'], 'plan.png'));
  reply.close();
  expect(await keepHeldRepliesNow()).toBe(true);
  expect(host.sent('compose_draft')).toContainEqual({
    mail: expect.objectContaining({ to: 'bob@example.org', files: [{ name: 'plan.png', data: 'cGxhbg==' }] }),
  });
});

test('a reply to all and the signature left out come back with the draft, and are stored as they change', async () => {
  const host = fakeHost({
    get_reply_draft: () => ({ ...savedDraft, reply_all: true, signature: false }),
    get_signature: () => ({ text: 'Camille' }),
  });
  const reply = await compose();
  expect(reply.result.current).toMatchObject({ replyAll: true, signature: false });
  act(() => reply.result.current.setReplyAll(false));
  await wait();
  expect(host.sent('save_reply_draft')).toMatchObject([{ body: 'Merci !', replyAll: false, signature: false }]);
  reply.send();
  reply.close();
  expect(host.sent('send_reply')).toMatchObject([{ replyAll: false, signature: false }]);
});

test('a reply to all to a mail of another folder goes to Drafts at quit with the copies it would have', async () => {
  const host = fakeHost({
    reply_preview: () => ({ to: 'bob@example.org', subject: 'Re: Devis', others: ['zoe@example.org'] }),
  });
  const row = makeRow({}, { folder: 'Devis' });
  const first = await compose(row);
  first.type('Bonjour');
  // Each address once, as the reply would leave: a copy already copied, and a hidden copy that is a copy, go.
  act(() =>
    first.result.current.change({
      cc: ['Zoe@example.org', 'ann@example.org'],
      bcc: ['ANN@example.org', 'max@example.org'],
    }),
  );
  act(() => first.result.current.setReplyAll(true));
  act(() => first.result.current.setSignature(false));
  first.close();
  expect((await compose(row)).result.current).toMatchObject({ replyAll: true, signature: false });
  expect(await keepHeldRepliesNow()).toBe(true);
  expect(host.sent('compose_draft')).toContainEqual({
    mail: expect.objectContaining({
      body: 'Bonjour',
      cc: 'zoe@example.org, ann@example.org',
      bcc: 'max@example.org',
      signature: false,
    }),
  });
});
