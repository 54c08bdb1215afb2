import { act, fireEvent, render, screen } from '@testing-library/react';
import { expect, test } from 'vitest';
import { makeRow, sortedAs } from '../bridge/demo/rows';
import { MailLine } from '../mailbox/list/MailLine';
import { rowKey } from '../mailbox/model/mail';
import { soloConversation } from '../mailbox/model/threads';
import { handleShortcut } from '../mailbox/shortcuts';
import { mailbox, useMailbox, type MailboxView } from '../mailbox/state';
import { fakeHost } from '../testing/fakeHost';
import { ReadingPane } from './ReadingPane';

test('closing the reply composer gives the focus back to the line of its mail', async () => {
  fakeHost();
  const row = makeRow({}, sortedAs('meeting'));
  useMailbox.setState({ ...useMailbox.getInitialState(), rows: [row], selectedKey: rowKey(row) }, true);
  const { container } = render(
    <>
      <MailLine line={soloConversation(row)} selected compact={false} />
      <ReadingPane />
    </>,
  );

  for (const close of [
    () => fireEvent.keyDown(document.activeElement!, { key: 'Escape' }),
    () => fireEvent.click(screen.getByRole('button', { name: 'Fermer la réponse' })),
  ]) {
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Écrire moi-même' })));
    expect(document.activeElement).toBe(screen.getByRole('textbox', { name: 'Ta réponse' }));
    await act(async () => close());
    expect(document.activeElement).toBe(container.querySelector('.line-main'));
  }
});

test('Escape during the send countdown closes the reply composer and sends the reply at once', async () => {
  const host = fakeHost();
  const row = makeRow({}, sortedAs('meeting'));
  useMailbox.setState({ ...useMailbox.getInitialState(), rows: [row], selectedKey: rowKey(row) }, true);
  render(<ReadingPane />);

  await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Écrire moi-même' })));
  fireEvent.change(screen.getByRole('textbox', { name: 'Ta réponse' }), { target: { value: 'Entendu.' } });
  fireEvent.keyDown(document.activeElement!, { key: 'Enter', ctrlKey: true });
  await act(async () => fireEvent.keyDown(document.activeElement!, { key: 'Escape' }));
  expect(screen.queryByRole('textbox', { name: 'Ta réponse' })).toBeNull();
  expect(host.sent('send_reply')).toMatchObject([{ body: 'Entendu.' }]);
});

test('a mail joining the open conversation opens below the one being read, which stays as it was', async () => {
  const host = fakeHost({ message_content: () => ({ html: '', remote_images: false, attachments: [] }) });
  const read = makeRow({ subject: 'Devis', body_text: 'Le devis est joint.' }, sortedAs('meeting'));
  useMailbox.setState({ ...useMailbox.getInitialState(), rows: [read], selectedKey: rowKey(read) }, true);
  const { container } = render(<ReadingPane />);
  await act(async () => undefined);

  const answer = makeRow(
    { in_reply_to: read.email.message_id, subject: 'Re: Devis', date: new Date().toISOString() },
    { seen: false, ...sortedAs('meeting') },
  );
  await act(async () => useMailbox.setState({ rows: [answer, read] }));
  const heads = [...container.querySelectorAll('.message-head')];
  expect(heads.map((head) => [head.textContent, head.getAttribute('aria-expanded')])).toEqual([
    [expect.stringContaining(read.email.from.email), 'true'],
    [expect.stringContaining(answer.email.from.email), null],
  ]);
  expect(host.sent('message_content')).toMatchObject([{ uid: read.uid }, { uid: answer.uid }]);
});

test.each<[string, MailboxView, string, string[]]>([
  [
    'the whole answer list',
    { kind: 'bucket', bucket: 'answer' },
    '',
    ['2 mails attendent ta réponse', 'Choisis un mail pour le lire.'],
  ],
  [
    'the answer list narrowed by a search',
    { kind: 'bucket', bucket: 'answer' },
    'devis',
    ['Choisis un mail pour le lire.'],
  ],
  ['another box', { kind: 'bucket', bucket: 'check' }, '', ['Choisis un mail pour le lire.']],
  ['another box that lists nothing', { kind: 'bucket', bucket: 'spam' }, '', []],
  ['a search that found nothing', { kind: 'bucket', bucket: 'check' }, 'introuvable', []],
])('with no mail open, the reader says only what is true of %s', (_, view, query, said) => {
  fakeHost();
  const rows = [
    makeRow({ subject: 'Devis cuisine' }, sortedAs('meeting')),
    makeRow({ subject: 'Rendez-vous' }, sortedAs('meeting')),
    makeRow({ subject: 'Alerte de connexion' }, sortedAs('notification', 'high')),
  ];
  useMailbox.setState({ ...useMailbox.getInitialState(), rows, loaded: true, view, query }, true);
  const { container } = render(<ReadingPane />);
  const texts = [...container.querySelectorAll('.pv-empty h2, .pv-empty p')].map(({ textContent }) => textContent);
  expect(texts).toEqual(said);
  expect(!!container.querySelector('.key-hints')).toBe(said.includes('Choisis un mail pour le lire.'));
});

test('letters typed on during the send countdown leave the mail and its reply where they are', async () => {
  const host = fakeHost();
  const rows = [1, 2].map((uid) =>
    makeRow({ message_id: `<${uid}@x>`, subject: `Devis ${uid}` }, { uid, ...sortedAs('meeting') }),
  );
  useMailbox.setState({ ...useMailbox.getInitialState(), rows, selectedKey: rowKey(rows[0]!) }, true);
  window.addEventListener('keydown', handleShortcut);
  try {
    render(<ReadingPane />);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Écrire moi-même' })));
    fireEvent.change(screen.getByRole('textbox', { name: 'Ta réponse' }), { target: { value: 'Entendu.' } });
    fireEvent.keyDown(document.activeElement!, { key: 'Enter', ctrlKey: true });
    for (const key of ['j', 'ArrowDown', 'k'])
      await act(async () => fireEvent.keyDown(document.activeElement!, { key }));
    expect(mailbox().selectedKey).toBe(rowKey(rows[0]!));
    expect(screen.getByRole('status').textContent).toContain('5');
    expect(host.sent('send_reply')).toEqual([]);
  } finally {
    window.removeEventListener('keydown', handleShortcut);
  }
});
