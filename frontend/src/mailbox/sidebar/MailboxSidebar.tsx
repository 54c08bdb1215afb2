import { CalendarClock, Inbox, Layers, PenLine, SquarePen } from 'lucide-react';
import { Fragment } from 'react';
import type { MailRow } from '../../bridge';
import { t } from '../../i18n';
import { sum } from '../../lib/collections';
import { Button, NavItem } from '../../ui';
import { openView, selectAccount } from '../actions/navigation';
import { writeNewMail } from '../actions/writing';
import { followingSeenMarks } from '../model/lines';
import { isInboxRow } from '../model/mail';
import { folderWithRole } from '../model/serverFolders';
import { ALL_ACCOUNTS, useMailbox, type SharedRole } from '../state';
import { AccountEntry } from './AccountEntry';
import { ROLE_ICONS, ServerFolderTree } from './ServerFolderTree';

const SHARED_ROLES: SharedRole[] = ['drafts', 'junk', 'trash'];
const NO_ROLES: SharedRole[] = [];

interface InboxCount {
  listed: number;
  unseen: number;
}

function countInbox(rows: MailRow[]) {
  const counts = new Map<string, InboxCount>();
  for (const row of rows) {
    if (!isInboxRow(row)) continue;
    const count = counts.get(row.email.account_id) ?? { listed: 0, unseen: 0 };
    counts.set(row.email.account_id, { listed: count.listed + 1, unseen: count.unseen + (row.seen ? 0 : 1) });
  }
  return counts;
}

function withSeenCounted(counts: Map<string, InboxCount>, marks: Map<MailRow, MailRow>) {
  const corrected = new Map(counts);
  for (const [old, row] of marks) {
    const count = corrected.get(row.email.account_id);
    if (count && isInboxRow(row) && old.seen !== row.seen)
      corrected.set(row.email.account_id, { ...count, unseen: count.unseen + (row.seen ? -1 : 1) });
  }
  return corrected;
}

/** How many inbox rows of each account are listed, and how many of them are unseen. */
const inboxCounts = followingSeenMarks(countInbox, withSeenCounted);

export function MailboxSidebar() {
  const accounts = useMailbox((state) => state.accounts) ?? [];
  const accountId = useMailbox((state) => state.accountId);
  const view = useMailbox((state) => state.view);
  const serverFolders = useMailbox((state) => state.serverFolders);
  const counts = useMailbox((state) => inboxCounts(state.rows));
  const replies = useMailbox((state) => state.replyDrafts.size);
  const scheduled = useMailbox((state) => state.scheduled.length);

  const inInbox = view.kind === 'bucket' || view.kind === 'unread';
  const several = accounts.length > 1;
  const everything = several ? ALL_ACCOUNTS : accountId;

  // The server's count only changes when its folders are read again; the listed rows follow every mark.
  function unseenOf(id: string) {
    const listed = counts.get(id);
    return listed ? listed.unseen : (folderWithRole(serverFolders[id], 'inbox')?.unseen ?? 0);
  }

  function openReplies() {
    void selectAccount(everything);
    openView({ kind: 'replies' });
  }

  return (
    <nav className="pv-sidebar mailbox-sidebar" aria-label={t('mailbox.title')}>
      <Button variant="primary" icon={SquarePen} title={t('compose.newHint')} onClick={writeNewMail}>
        {t('compose.new')}
      </Button>
      <NavItem
        icon={several ? <Layers size={16} /> : <Inbox size={16} />}
        label={t(several ? 'mailbox.all' : 'role.inbox')}
        unseen
        count={sum(accounts, ({ id }) => unseenOf(id))}
        current={inInbox && accountId === everything}
        onClick={() => selectAccount(everything)}
      />
      <NavItem
        icon={<PenLine size={16} />}
        label={t('drafts.ready')}
        count={replies}
        current={view.kind === 'replies'}
        onClick={openReplies}
      />
      <NavItem
        icon={<CalendarClock size={16} />}
        label={t('scheduled.title')}
        count={scheduled}
        current={view.kind === 'scheduled'}
        onClick={() => openView({ kind: 'scheduled' })}
      />
      {SHARED_ROLES.map((role) => {
        const Icon = ROLE_ICONS[role];
        const total = sum(accounts, ({ id }) => folderWithRole(serverFolders[id], role)?.total ?? 0);
        return (
          <NavItem
            key={role}
            icon={<Icon size={16} />}
            label={t(`role.${role}`)}
            count={total}
            current={view.kind === 'role' && view.role === role}
            onClick={() => openView({ kind: 'role', role })}
          />
        );
      })}

      <h3 className="pv-eyebrow">{t(several ? 'mailbox.accounts' : 'mailbox.account')}</h3>
      {accounts.map((account) => (
        <Fragment key={account.id}>
          <AccountEntry
            account={account}
            unseen={several ? unseenOf(account.id) : 0}
            current={several && inInbox && account.id === accountId}
          />
          {account.id === accountId && (
            <ServerFolderTree accountId={account.id} hiddenRoles={several ? NO_ROLES : SHARED_ROLES} />
          )}
        </Fragment>
      ))}
    </nav>
  );
}
