import { ListChecks, MailOpen } from 'lucide-react';
import { Fragment, Suspense, useEffect, useRef } from 'react';
import type { ReplyEvents } from '../compose/useReply';
import { t, tCount } from '../i18n';
import { clearMarked } from '../mailbox/actions/navigation';
import { allowsReply } from '../mailbox/actions/writing';
import { showError } from '../mailbox/failures';
import { focusSelectedLine } from '../mailbox/list/MailLine';
import type { Layout } from '../mailbox/layout';
import { bucketLines, listing, selectedLine, unsortedCount, useDerived } from '../mailbox/listing';
import { reloadMail, reloadReplyDrafts } from '../mailbox/loading';
import { bulkActions } from '../mailbox/menus/mailMenu';
import { rowKey } from '../mailbox/model/mail';
import { soloConversation } from '../mailbox/model/threads';
import { isRemote, listFilter, useMailbox, type MailboxState, type MailboxView } from '../mailbox/state';
import { Button, EmptyState, notify, onDemand, useKeepClearOfNotices } from '../ui';
import { ReaderToolbar } from './ReaderToolbar';
import { ReplyBar } from './ReplyBar';
import './reader.css';

const Reader = onDemand('Reader', () => import('./Reader'), { soon: true });
const ReplyComposer = onDemand('ReplyComposer', () => import('../compose/ReplyComposer'), { soon: true });

const KEY_HINTS = [
  ['J K', 'keys.move'],
  ['R', 'keys.reply'],
  ['D', 'keys.handled'],
  ['E', 'keys.file'],
  ['/', 'keys.search'],
] as const;

/** Only the keys that act in this view: handling and filing by suggestion belong to the sorted inbox. */
function keyHints(view: MailboxView) {
  return KEY_HINTS.filter(([keys]) => {
    if (keys === 'R') return allowsReply(view);
    if (keys === 'D' || keys === 'E') return !isRemote(view);
    return true;
  });
}

/** How many mails wait for an answer, said only over the whole list of them. */
function waitingHere(state: MailboxState, layout: Layout) {
  const { view, rows } = state;
  const wholeAnswerList = view.kind === 'bucket' && view.bucket === 'answer' && !listFilter(state).trim();
  return wholeAnswerList && rows.length > 0 ? bucketLines(state, layout).answer.length : null;
}

function NothingSelected() {
  const waiting = useDerived(waitingHere);
  const listsMail = useDerived((state, layout) => listing(state, layout).items.length > 0);
  const allSorted = useMailbox(unsortedCount) === 0;
  const view = useMailbox((state) => state.view);
  const recap = waiting === 0 ? allSorted && t('inbox.valueNoAnswer') : waiting && tCount('inbox.valueAnswer', waiting);
  // Where the list is empty, it says why itself: there is nothing to pick, nor keys to move through it.
  if (!listsMail && !recap) return null;
  return (
    <EmptyState
      icon={MailOpen}
      title={recap || t('inbox.select')}
      text={recap && listsMail ? t('inbox.select') : undefined}
    >
      {listsMail && (
        <dl className="key-hints pv-hint">
          {keyHints(view).map(([keys, label]) => (
            <Fragment key={label}>
              <dt>
                {keys.split(' ').map((key) => (
                  <kbd key={key}>{key}</kbd>
                ))}
              </dt>
              <dd>{t(label)}</dd>
            </Fragment>
          ))}
        </dl>
      )}
    </EmptyState>
  );
}

function BulkPanel({ count }: { count: number }) {
  return (
    <EmptyState icon={ListChecks} title={tCount('bulk.count', count)}>
      <div className="pv-stack bulk-actions">
        {bulkActions().map(({ label, icon, run }) => (
          <Button key={label} icon={icon} onClick={run}>
            {label}
          </Button>
        ))}
        <Button variant="quiet" onClick={clearMarked}>
          {t('bulk.clear')}
        </Button>
      </div>
    </EmptyState>
  );
}

function replyEvents({ row }: NonNullable<MailboxState['reply']>): ReplyEvents {
  const onClose = () => useMailbox.setState(({ reply }) => ({ reply: reply?.row === row ? null : reply }));
  return {
    onClose,
    onDraftChanged: reloadReplyDrafts,
    onLateFailure: showError,
    onSent(notice) {
      onClose();
      notify(notice);
      void reloadMail();
    },
  };
}

export function ReadingPane() {
  const marked = useMailbox(({ markedKeys }) => markedKeys.length);
  const reply = useMailbox((state) => state.reply);
  const selected = useDerived(selectedLine);
  const selectedKey = useMailbox((state) => state.selectedKey);
  // A reply in progress keeps its mail on screen, even if a pass takes that mail out of the list.
  const line = selected ?? (reply && soloConversation(reply.row));
  const opened = selected ? selectedKey : line && rowKey(line.lead);
  const replying = useRef(false);
  const pane = useRef<HTMLElement>(null);
  useKeepClearOfNotices(pane);

  // A composer that closes takes the focus with it: it goes back to the mail's line, where the keys carry on.
  useEffect(() => {
    const closed = replying.current && !reply;
    replying.current = reply !== null;
    if (closed && document.activeElement === document.body) focusSelectedLine();
  }, [reply]);

  return (
    <section ref={pane} className="reading-pane" aria-label={t('reader.title')}>
      {marked > 1 ? (
        <BulkPanel count={marked} />
      ) : line ? (
        // Its parts show together, if the reader is still being fetched.
        <Suspense>
          <ReaderToolbar line={line} />
          <Reader key={opened} line={line} opened={opened!} />
          {!reply && <ReplyBar line={line} />}
        </Suspense>
      ) : (
        <NothingSelected />
      )}
      <Suspense>
        {reply && <ReplyComposer key={`${rowKey(reply.row)} ${reply.mode}`} {...reply} events={replyEvents(reply)} />}
      </Suspense>
    </section>
  );
}
