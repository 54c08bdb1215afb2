import { CalendarClock, Inbox, Layers, PenLine, SquarePen } from 'lucide-react';
import { Fragment } from 'react';
import { t } from '../../i18n';
import { sum } from '../../lib/collections';
import { Button, NavItem } from '../../ui';
import { openView, selectAccount } from '../actions/navigation';
import { writeNewMail } from '../actions/writing';
import { isInboxRow } from '../model/mail';
import { folderWithRole } from '../model/serverFolders';
import { ALL_ACCOUNTS, useMailbox, type SharedRole } from '../state';
import { AccountEntry } from './AccountEntry';
import { ROLE_ICONS, ServerFolderTree } from './ServerFolderTree';

const SHARED_ROLES: SharedRole[] = ['drafts', 'junk', 'trash'];

export function MailboxSidebar() {
  const accounts = useMailbox((state) => state.accounts) ?? [];
  const accountId = useMailbox((state) => state.accountId);
  const view = useMailbox((state) => state.view);
  const serverFolders = useMailbox((state) => state.serverFolders);
  const rows = useMailbox((state) => state.rows);
  const replies = useMailbox((state) => state.replyDrafts.size);
  const scheduled = useMailbox((state) => state.scheduled.length);

  const inInbox = view.kind === 'bucket' || view.kind === 'unread';
  const several = accounts.length > 1;
  const everything = several ? ALL_ACCOUNTS : accountId;

  // The server's count only changes when its folders are read again; the listed rows follow every mark.
  function unseenOf(id: string) {
    const listed = rows.filter((row) => row.email.account_id === id && isInboxRow(row));
    return listed.length > 0
      ? listed.filter((row) => !row.seen).length
      : (folderWithRole(serverFolders[id], 'inbox')?.unseen ?? 0);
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
            <ServerFolderTree accountId={account.id} hiddenRoles={several ? [] : SHARED_ROLES} />
          )}
        </Fragment>
      ))}
    </nav>
  );
}
