import clsx from 'clsx';
import { AlarmClock, CalendarClock, Check, Flag, FolderInput, Paperclip, Reply, Star, Trash2 } from 'lucide-react';
import { memo, useEffect, useRef, useState, type MouseEvent } from 'react';
import type { MailRow } from '../../bridge';
import { t, useLanguage } from '../../i18n';
import { formatShortDate } from '../../i18n/format';
import { firstChars } from '../../lib/text';
import { categoryInfo, importanceInfo } from '../../i18n/tables';
import { Avatar, Chip, ColorDot, dragSource, HUES, IconButton, openMenu, useToday } from '../../ui';
import { toggleHandled, toggleStar } from '../actions/marks';
import { fileOnServer, suggestionFor, trashLines } from '../actions/moves';
import { markUpTo, openLine, toggleMarked } from '../actions/navigation';
import { bulkMenu, mailMenu, suggestionLabel } from '../menus/mailMenu';
import { bucketOf, displayCategory, isAnswered, isUnsorted, urgencyOf } from '../model/buckets';
import type { Line } from '../model/lines';
import { displayName, INBOX, isInboxRow, readableText, rowKey } from '../model/mail';
import { ALL_ACCOUNTS, isRemote, roleOf, useMailbox } from '../state';

const PREVIEW_LENGTH = 160;

function onClick(event: MouseEvent, line: Line) {
  if (event.shiftKey) markUpTo(line);
  else if (event.ctrlKey || event.metaKey) toggleMarked(line);
  else openLine(line);
}

function menuFor(line: Line) {
  const { markedKeys } = useMailbox.getState();
  return markedKeys.length > 1 && markedKeys.includes(rowKey(line.lead)) ? bulkMenu() : mailMenu(line);
}

function Marks({ row }: { row: MailRow }) {
  const { account_id, has_attachments } = row.email;
  const reminded = useMailbox(({ reminders }) => reminders.has(rowKey(row)));
  const scheduled = useMailbox((state) =>
    state.scheduled.some(
      (item) =>
        item.kind === 'reply' &&
        item.account_id === account_id &&
        item.uid === row.uid &&
        (item.folder ?? INBOX) === (row.folder ?? INBOX),
    ),
  );
  const accountColor = useMailbox(({ accountId, accountColors }) =>
    accountId === ALL_ACCOUNTS ? accountColors[account_id] : undefined,
  );
  return (
    <>
      {isAnswered(row) && <Reply size={13} aria-label={t('inbox.answered')} />}
      {has_attachments && <Paperclip size={13} aria-label={t('reader.attachments')} />}
      {reminded && <AlarmClock size={13} aria-label={t('reminder.title')} />}
      {scheduled && <CalendarClock size={13} aria-label={t('scheduled.badge')} />}
      {row.flagged && <Flag size={13} color={HUES.red} fill={HUES.red} aria-label={t('mark.flagged')} />}
      {row.starred && <Star size={13} color={HUES.amber} fill={HUES.amber} aria-label={t('mark.starred')} />}
      {accountColor && (
        <span className="line-account" title={t('mailbox.receivedOn', { email: account_id })}>
          <ColorDot color={accountColor} />
        </span>
      )}
    </>
  );
}

/** The one thing most worth knowing about the mail's state. */
function Tag({ row }: { row: MailRow }) {
  const hasDraft = useMailbox(({ replyDrafts }) => replyDrafts.has(rowKey(row)));
  const remote = useMailbox(({ view }) => isRemote(view));
  const urgency = urgencyOf(row);
  if (hasDraft) return <Chip color={HUES.violet}>{t('drafts.badge')}</Chip>;
  if (remote) return null;
  if (urgency) return <Chip color={importanceInfo(urgency).color}>{t(`urgency.${urgency}`)}</Chip>;
  return isUnsorted(row) && <Chip>{t('inbox.notSortedBadge')}</Chip>;
}

function QuickActions({ line }: { line: Line }) {
  const { lead } = line;
  const view = useMailbox((state) => state.view);
  const suggestion = useMailbox((state) => suggestionFor(line, state));
  const waiting = !isRemote(view) && isInboxRow(lead) && !lead.replied && ['answer', 'check'].includes(bucketOf(lead));
  return (
    <div className="line-actions">
      {waiting && (
        <IconButton small tabIndex={-1} icon={Check} label={t('handled.mark')} onClick={() => toggleHandled(line)} />
      )}
      {suggestion && (
        <IconButton
          small
          tabIndex={-1}
          icon={FolderInput}
          label={suggestionLabel(suggestion, { ownNameOnly: true })}
          onClick={() => fileOnServer(line, suggestion)}
        />
      )}
      <IconButton
        small
        tabIndex={-1}
        icon={Star}
        label={t(lead.starred ? 'mark.unstar' : 'mark.star')}
        onClick={() => toggleStar(lead)}
      />
      {roleOf(view) !== 'trash' && (
        <IconButton small tabIndex={-1} icon={Trash2} label={t('filing.trash')} onClick={() => trashLines([line])} />
      )}
    </div>
  );
}

/** Gives the focus back to the selected line, where the list's keys carry on. */
export const focusSelectedLine = () =>
  document.querySelector<HTMLElement>('.line-main[aria-current="true"]')?.focus({ preventScroll: true });

interface Props {
  line: Line;
  selected: boolean;
  compact: boolean;
}

function MailLineView({ line, selected, compact }: Props) {
  useLanguage();
  useToday();
  const button = useRef<HTMLButtonElement>(null);
  const [hovered, setHovered] = useState(false);
  const { lead, messages, time, unread } = line;
  const { from, to, subject } = lead.email;
  const outgoing = useMailbox(({ view }) => roleOf(view) === 'sent' || roleOf(view) === 'drafts');
  const draftText = useMailbox(({ view, replyDrafts }) =>
    view.kind === 'replies' ? replyDrafts.get(rowKey(lead))?.body : undefined,
  );

  // The focus follows the arrow keys through the list. It comes back to the list from nowhere too: a mail handled,
  // filed or binned by a key takes its focused line away, and the next key must not leave the focus on the page.
  useEffect(() => {
    const focus = document.activeElement;
    if (selected && (focus === document.body || focus?.matches('.line-main')))
      button.current?.focus({ preventScroll: true });
  }, [selected]);

  const person = (outgoing && to[0]) || from;
  const preview = firstChars(draftText ?? lead.summary ?? readableText(lead.email), PREVIEW_LENGTH);
  const category = displayCategory(lead);

  return (
    <div
      className={clsx('line', selected && 'is-selected', unread > 0 && 'is-unread')}
      onPointerEnter={() => setHovered(true)}
      onPointerLeave={() => setHovered(false)}
      onContextMenu={(event) => openMenu(event, menuFor(line))}
      {...dragSource('application/x-plivet-uid', rowKey(lead))}
    >
      <button
        ref={button}
        type="button"
        className="line-main"
        aria-current={selected}
        onClick={(event) => onClick(event, line)}
      >
        {unread > 0 && <span className="line-unread" role="img" aria-label={t('unread.one')} />}
        <Avatar address={person} />
        <span className="pv-grow">
          <span className="line-row">
            <span className="line-sender pv-ellipsis">{displayName(person)}</span>
            {messages.length > 1 && (
              <span className="line-count" title={t('thread.count', { n: messages.length })}>
                {messages.length}
              </span>
            )}
            <span className="pv-grow" />
            <Marks row={lead} />
            <time dateTime={messages.at(-1)!.row.email.date}>{formatShortDate(new Date(time))}</time>
          </span>
          <span className="line-row">
            <span className="pv-grow pv-ellipsis">
              <span className="line-subject">{subject || t('reader.noSubject')}</span>
              {compact && preview && ` — ${preview}`}
            </span>
            <Tag row={lead} />
          </span>
          {!compact && (
            <span className="line-row">
              <span className="pv-grow pv-ellipsis">{preview}</span>
              {category && <Chip color={categoryInfo(category).color}>{categoryInfo(category).label}</Chip>}
            </span>
          )}
        </span>
      </button>
      {hovered && <QuickActions line={line} />}
    </div>
  );
}

// An edit may build lines anew, but a line whose rows are the same objects has nothing new to show.
const sameLine = (a: Line, b: Line) =>
  a.messages.length === b.messages.length && a.messages.every(({ row }, i) => row === b.messages[i]?.row);

export const MailLine = memo(
  MailLineView,
  (a, b) => a.selected === b.selected && a.compact === b.compact && sameLine(a.line, b.line),
);
