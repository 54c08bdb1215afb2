import { useEffect, useRef, useState } from 'react';
import { t } from '../i18n';
import { bucketOf } from '../mailbox/model/buckets';
import type { Line } from '../mailbox/model/lines';
import { rowKey } from '../mailbox/model/mail';
import { isRemote, roleOf, useMailbox } from '../mailbox/state';
import { Button } from '../ui';
import { MailStatusBar } from './MailStatusBar';
import { ThreadMessage } from './ThreadMessage';

const EARLIER_SHOWN = 2;

/**
 * Must be keyed by `opened`, the key of the mail it was opened on, so that a newer mail joining the conversation
 * opens below the one being read rather than in a reader started again.
 */
export function Reader({ line, opened }: { line: Line; opened: string }) {
  const { lead, messages } = line;
  const view = useMailbox((state) => state.view);
  const [showAll, setShowAll] = useState(false);
  const found = messages.findIndex(({ row }) => rowKey(row) === opened);
  const earlier = found >= 0 ? found : messages.findIndex(({ row }) => row === lead);
  const hidden = showAll || earlier <= EARLIER_SHOWN + 1 ? 0 : earlier - EARLIER_SHOWN;
  const article = useRef<HTMLElement>(null);
  const replying = useMailbox(({ reply }) => reply !== null);

  // The composer takes most of the pane: what is left shows the mail being answered.
  useEffect(() => {
    const message = article.current?.querySelector<HTMLElement>('[data-lead=true]');
    if (replying && message) article.current!.scrollTop = message.offsetTop;
  }, [replying]);

  const subject = lead.email.subject || t('reader.noSubject');

  return (
    <article ref={article} className="reader" aria-label={subject}>
      <header>
        <h1>{subject}</h1>
        {!isRemote(view) && <MailStatusBar row={lead} />}
      </header>
      {hidden > 0 && (
        <Button small variant="link" className="reader-earlier" onClick={() => setShowAll(true)}>
          {t('thread.earlier', { n: hidden })}
        </Button>
      )}
      {messages.slice(hidden).map(({ row, mine }) => (
        <ThreadMessage
          key={rowKey(row)}
          row={row}
          mine={mine}
          lead={row === lead}
          spam={bucketOf(row) === 'spam' || roleOf(view) === 'junk'}
        />
      ))}
    </article>
  );
}
