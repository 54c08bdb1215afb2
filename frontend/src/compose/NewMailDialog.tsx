import { CircleAlert, FilePen } from 'lucide-react';
import { useEffect, useState, type KeyboardEvent } from 'react';
import { api, type AccountConfig } from '../bridge';
import { t } from '../i18n';
import { displayName } from '../mailbox/model/mail';
import { SignatureStrip } from '../signature/SignatureStrip';
import { Banner, Button, Dialog, ErrorLine, Field, Select, TextArea, TextInput, useDropTarget, useLoad } from '../ui';
import { AttachButton, AttachmentChips } from './attachments';
import { useNewMail, type MailOrigin } from './newMail';
import { RecipientInput } from './RecipientInput';
import { isSendShortcut, SendControls } from './SendControls';

interface Props {
  accounts: AccountConfig[];
  accountId: string;
  origin?: MailOrigin;
  onClose: () => void;
}

function OriginNote({ kind, row: { email } }: MailOrigin) {
  if (kind === 'draft') return email.has_attachments && <Banner>{t('compose.draftAttachments')}</Banner>;
  return (
    <Banner>
      {t(email.has_attachments ? 'compose.withAttachments' : 'compose.forwardedText', {
        sender: displayName(email.from),
      })}
    </Banner>
  );
}

export function NewMailDialog({ accounts, accountId, origin, onClose }: Props) {
  const composer = useNewMail(accountId, origin, onClose);
  const { mail, change, attachments, locked, running } = composer;
  const [showCopies, setShowCopies] = useState(mail.cc !== '');
  // A reopened draft's Bcc comes once the dialog is open.
  const hasBcc = mail.bcc !== '';
  useEffect(() => void (hasBcc && setShowCopies(true)), [hasBcc]);
  const contacts = useLoad(api.knownContacts, []).data ?? [];
  const drop = useDropTarget({ Files: (files) => locked || attachments.add(files) });
  const blocked = locked || attachments.pending || composer.readingBcc;

  function onKeyDown(event: KeyboardEvent<HTMLElement>) {
    if (!isSendShortcut(event) || !event.currentTarget.contains(event.target as Node)) return;
    // The focus is about to move to the button that takes the send back, which this same key would press.
    event.preventDefault();
    composer.send();
  }

  const recipients = (field: 'to' | 'cc' | 'bcc') => (
    <RecipientInput
      data-autofocus={(field === 'to' && !mail.to) || undefined}
      contacts={contacts}
      value={mail[field]}
      onChange={(value) => change({ [field]: value })}
    />
  );

  return (
    <Dialog
      size="medium"
      className="new-mail"
      title={t(origin ? `compose.${origin.kind}Title` : 'compose.new')}
      onClose={composer.requestClose}
      onKeyDown={onKeyDown}
      {...drop}
      footer={
        <>
          <ErrorLine error={composer.error} />
          <SendControls
            undo={composer.undo}
            sending={running === 'send'}
            disabled={blocked}
            onSend={composer.send}
            onSchedule={composer.schedule}
          />
          <AttachButton disabled={locked} onPick={attachments.add} />
          <Button
            variant="quiet"
            icon={CircleAlert}
            disabled={locked}
            aria-pressed={mail.urgent}
            title={t('compose.urgentHint')}
            onClick={() => change({ urgent: !mail.urgent })}
          >
            {t('compose.urgent')}
          </Button>
          <span className="pv-grow" />
          <Button
            icon={FilePen}
            busy={running === 'draft'}
            disabled={blocked}
            title={t('compose.draftHint')}
            onClick={composer.saveDraft}
          >
            {t('compose.draft')}
          </Button>
        </>
      }
    >
      <fieldset className="pv-stack" disabled={locked}>
        <div className="new-mail-headers">
          <Field label={t('compose.from')}>
            <Select
              disabled={!!origin || accounts.length < 2}
              value={mail.account_id}
              options={accounts.map(({ id, email }) => ({ value: id, label: email }))}
              onChange={(id) => change({ account_id: id, signature: null })}
            />
          </Field>
          <Field
            label={t('compose.to')}
            action={
              !showCopies && (
                <Button small variant="quiet" onClick={() => setShowCopies(true)}>
                  {t('compose.ccBcc')}
                </Button>
              )
            }
          >
            {recipients('to')}
          </Field>
          {showCopies && <Field label={t('compose.cc')}>{recipients('cc')}</Field>}
          {showCopies && <Field label={t('compose.bcc')}>{recipients('bcc')}</Field>}
          <Field label={t('compose.subject')}>
            <TextInput spellCheck value={mail.subject} onChange={(subject) => change({ subject })} />
          </Field>
        </div>
        <TextArea
          data-autofocus
          aria-label={t('compose.body')}
          placeholder={t(mail.forward ? 'compose.forwardPlaceholder' : 'compose.placeholder')}
          value={mail.body}
          onChange={(body) => change({ body })}
        />
        {origin && <OriginNote {...origin} />}
        <AttachmentChips files={attachments.files} onChange={attachments.setFiles} />
        <SignatureStrip
          accountId={mail.account_id}
          // A forward is signed as a reply is.
          kind={mail.forward ? 'replies' : 'new_mail'}
          choice={mail.signature}
          onChoice={(signature) => change({ signature })}
        />
      </fieldset>
    </Dialog>
  );
}
