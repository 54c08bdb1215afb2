import type { MailRow } from '../../bridge';
import type { MailOrigin } from '../../compose/newMail';
import { ask, onDemand } from '../../ui';
import { mailbox, roleOf, searchedPath, selectedAccounts, type MailboxView } from '../state';

const NewMailDialog = onDemand('NewMailDialog', () => import('../../compose/NewMailDialog'), { soon: true });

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

/** A search from a drafts folder finds all mail on Gmail, and only what lies in that folder is a draft. */
export function isDraftIn(view: MailboxView, row: MailRow) {
  if (roleOf(view) !== 'drafts') return false;
  return view.kind !== 'search' || row.folder === searchedPath(view, row.email.account_id);
}

export const allowsReply = (view: MailboxView) => !['sent', 'drafts', 'junk', 'trash'].includes(roleOf(view) ?? '');
