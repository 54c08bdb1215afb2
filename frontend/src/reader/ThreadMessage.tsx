import { useState } from 'react';
import type { Address } from '../bridge';
import { t } from '../i18n';
import { formatFullDate, formatShortDate } from '../i18n/format';
import { firstChars } from '../lib/text';
import { displayName, readableText, timeOf } from '../mailbox/model/mail';
import type { Message } from '../mailbox/model/threads';
import { Avatar, useToday } from '../ui';
import { MessageBody } from './MessageBody';

const SNIPPET_LENGTH = 160;

function Recipients({ label, addresses }: { label: string; addresses: Address[] }) {
  if (addresses.length === 0) return null;
  return (
    <span title={addresses.map(({ email }) => email).join(', ')}>
      {label} {addresses.map(displayName).join(', ')}{' '}
    </span>
  );
}

interface Props extends Message {
  spam: boolean;
  /** The mail that the conversation is open on. The others start folded. */
  lead: boolean;
}

export function ThreadMessage({ row, mine, spam, lead }: Props) {
  // Once a newer mail leads the conversation, this one stays as open as it was.
  const [unfolded, setUnfolded] = useState(lead);
  const open = lead || unfolded;
  const { from, to, cc } = row.email;
  const date = new Date(timeOf(row));
  useToday();

  const head = (
    <>
      <Avatar address={from} size={34} />
      <span className="pv-grow">
        <span className="pv-row">
          <strong className="pv-ellipsis">{mine ? t('thread.me') : displayName(from)}</strong>
          <span className="pv-grow" />
          <time className="pv-hint" dateTime={row.email.date}>
            {open ? formatFullDate(date) : formatShortDate(date)}
          </time>
        </span>
        {open ? (
          <span className="message-people pv-hint">
            {!mine && displayName(from) !== from.email && <span>{from.email} · </span>}
            <Recipients label={t('reader.to')} addresses={to} />
            <Recipients label={`· ${t('reader.cc')}`} addresses={cc} />
          </span>
        ) : (
          <span className="message-people pv-hint pv-ellipsis">
            {firstChars(readableText(row.email), SNIPPET_LENGTH)}
          </span>
        )}
      </span>
    </>
  );

  return (
    <div className="message" data-lead={lead}>
      {lead ? (
        <div className="message-head">{head}</div>
      ) : (
        <button type="button" className="message-head" aria-expanded={open} onClick={() => setUnfolded(!open)}>
          {head}
        </button>
      )}
      {open && <MessageBody row={row} spam={spam} />}
    </div>
  );
}
