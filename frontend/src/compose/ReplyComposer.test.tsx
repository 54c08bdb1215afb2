import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, expect, test, vi } from 'vitest';
import { makeRow } from '../bridge/demo/rows';
import { t } from '../i18n';
import { fakeHost } from '../testing/fakeHost';
import { ReplyComposer } from './ReplyComposer';
import { saveRepliesNow } from './useReply';

beforeEach(() => void vi.useFakeTimers());

const wait = (ms = 0) => act(() => vi.advanceTimersByTimeAsync(ms));

// Nothing confirms these addresses: no Enter, comma or blur, which the window does not fire on a field it removes.
test.each([
  [
    'closed with Escape',
    'keep_reply_draft_copies',
    (field: HTMLElement) => fireEvent.keyDown(field, { key: 'Escape' }),
  ],
  ['kept at quit', 'keep_reply_draft_copies', () => act(() => saveRepliesNow())],
  [
    'sent',
    'send_reply',
    async () => {
      fireEvent.click(screen.getByRole('button', { name: t('reply.send') }));
      for (let second = 0; second < 5; second++) await wait(1000);
    },
  ],
] as const)('a reply %s takes the copies still being typed, as a confirmed one', async (_, command, leave) => {
  const host = fakeHost();
  const view = render(
    <ReplyComposer
      row={makeRow()}
      mode="manual"
      events={{ onClose: () => view.unmount(), onSent: vi.fn(), onDraftChanged: vi.fn(), onLateFailure: vi.fn() }}
    />,
  );
  await wait();
  fireEvent.change(screen.getByRole('textbox', { name: t('drafts.yourReply') }), { target: { value: 'Bonjour' } });
  fireEvent.click(screen.getByRole('button', { name: t('compose.ccBcc') }));
  const cc = screen.getByRole('textbox', { name: t('compose.cc') });
  fireEvent.change(cc, { target: { value: 'Paul <paul@example.org>' } });
  // A text without the at sign is not an address, confirmed or not.
  fireEvent.change(screen.getByRole('textbox', { name: t('compose.bcc') }), { target: { value: 'lea' } });

  await leave(cc);
  await wait();
  expect(host.sent(command).at(-1)).toMatchObject({ cc: ['paul@example.org'], bcc: [] });
});

test('a file chooser dismissed leaves the reason why the reply did not leave', async () => {
  fakeHost({
    send_reply: () => {
      throw new Error('le serveur a refusé le mail');
    },
  });
  render(
    <ReplyComposer
      row={makeRow()}
      mode="manual"
      events={{ onClose: vi.fn(), onSent: vi.fn(), onDraftChanged: vi.fn(), onLateFailure: vi.fn() }}
    />,
  );
  await wait();
  fireEvent.change(screen.getByRole('textbox', { name: t('drafts.yourReply') }), { target: { value: 'Bonjour' } });
  fireEvent.click(screen.getByRole('button', { name: t('reply.send') }));
  for (let second = 0; second < 5; second++) await wait(1000);
  expect(screen.getByText('le serveur a refusé le mail')).toBeTruthy();

  fireEvent.click(screen.getByRole('button', { name: t('compose.attach') }));
  fireEvent(document.querySelector('input[type=file]')!, new Event('cancel'));
  await wait();
  expect(screen.getByText('le serveur a refusé le mail')).toBeTruthy();
});
