import type { MailRow } from '../bridge';
import { t } from '../i18n';
import { displayName } from '../mailbox/model/mail';
import { ask, Avatar, Dialog } from '../ui';
import { RuleComposer } from './RuleComposer';

function RuleFromMailDialog({ mail, onClose }: { mail: MailRow; onClose: () => void }) {
  const { from, subject } = mail.email;
  return (
    <Dialog size="medium" title={t('rule.title')} onClose={onClose}>
      <div className="pv-row">
        <Avatar address={from} />
        <div className="pv-grow">
          <h3 className="pv-ellipsis">{displayName(from)}</h3>
          <p className="pv-muted pv-ellipsis">{subject}</p>
        </div>
      </div>
      <RuleComposer mail={mail} onCreated={onClose} />
    </Dialog>
  );
}

export const askRule = (mail: MailRow) =>
  ask((answer) => <RuleFromMailDialog mail={mail} onClose={() => answer(null)} />);
