import type { MailRow } from '../../bridge';
import { NewMailDialog } from '../../compose/NewMailDialog';
import type { MailOrigin } from '../../compose/newMail';
import { ask } from '../../ui';
import { mailbox, roleOf, selectedAccounts, type MailboxView } from '../state';

async function write(accountId: string | undefined, origin?: MailOrigin) {
  if (!accountId) return;
  await ask((close) => (
    <NewMailDialog
      accounts={mailbox().accounts ?? []}
      accountId={accountId}
      origin={origin}
      onClose={() => close(null)}
    />
  ));
}

export const writeNewMail = () => write(selectedAccounts()[0]?.id);
export const forwardMail = (row: MailRow) => write(row.email.account_id, { kind: 'forward', row });
export const resumeDraft = (row: MailRow) => write(row.email.account_id, { kind: 'draft', row });

export const allowsReply = (view: MailboxView) => !['sent', 'drafts', 'junk', 'trash'].includes(roleOf(view) ?? '');
