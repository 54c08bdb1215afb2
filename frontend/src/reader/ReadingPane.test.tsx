import { act, fireEvent, render, screen } from '@testing-library/react';
import { expect, test } from 'vitest';
import { makeRow, sortedAs } from '../bridge/demo/rows';
import { MailLine } from '../mailbox/list/MailLine';
import { rowKey } from '../mailbox/model/mail';
import { soloConversation } from '../mailbox/model/threads';
import { useMailbox } from '../mailbox/state';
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
