import { Sparkles, Trash2, X } from 'lucide-react';
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import type { MailRow } from '../bridge';
import { t } from '../i18n';
import { SignatureStrip } from '../signature/SignatureStrip';
import { Button, ErrorLine, Form, IconButton, TextArea, TextInput, useDropTarget } from '../ui';
import { AttachButton, AttachmentChips } from './attachments';
import { CopyField } from './CopyField';
import { isSendShortcut, SendControls } from './SendControls';
import { useReply, type ReplyEvents, type ReplyMode } from './useReply';

export function ReplyComposer({ row, mode, events }: { row: MailRow; mode: ReplyMode; events: ReplyEvents }) {
  const reply = useReply(row, mode, events);
  const { text, change, preparing, locked, undo, others, attachments } = reply;
  const [copiesAsked, setCopiesAsked] = useState(false);
  const composer = useRef<HTMLElement>(null);
  const bodyField = useRef<HTMLTextAreaElement>(null);
  const briefField = useRef<HTMLInputElement>(null);
  const drop = useDropTarget({ Files: (files) => locked || attachments.add(files) });

  const brief = reply.typedBrief ?? text.instruction ?? '';
  const showCopies = copiesAsked || text.cc.length > 0 || text.bcc.length > 0;

  useEffect(() => {
    if (preparing) composer.current?.focus();
    else if (!locked) (mode === 'instruct' && !text.body ? briefField : bodyField).current?.focus();
  }, [preparing, locked]);

  function onKeyDown(event: KeyboardEvent<HTMLElement>) {
    // Events of the signature editor, which opens from here, bubble through React but are not ours.
    if (!event.currentTarget.contains(event.target as Node)) return;
    // Letters typed while the field is locked, before it is ready or on after Ctrl+Enter, must not run the
    // mailbox's shortcuts: one that opens another mail would close the composer and send the reply at once.
    if (locked) event.stopPropagation();
    // Pressed again during the countdown, the key is taken too: it would press the button that takes the send back,
    // which then has the focus.
    if (isSendShortcut(event) && (reply.sendable || undo.counting)) undo.start();
    // Escape closes, and closing sends a reply in its countdown at once: its own button takes it back.
    else if (event.key === 'Escape') events.onClose();
    else return;
    event.preventDefault();
  }

  return (
    <section
      ref={composer}
      className="reply"
      tabIndex={-1}
      aria-label={t('reply.title')}
      onKeyDown={onKeyDown}
      {...drop}
    >
      <header className="pv-row">
        <span className="pv-grow pv-ellipsis">
          <span className="pv-muted">{t('reply.to')}</span> <strong>{reply.recipient}</strong>
        </span>
        {others.length > 0 && (
          <Button
            small
            variant="quiet"
            disabled={locked}
            aria-pressed={reply.replyAll}
            title={others.join(', ')}
            onClick={() => reply.setReplyAll(!reply.replyAll)}
          >
            {t('reply.all', { n: others.length })}
          </Button>
        )}
        {!showCopies && (
          <Button small variant="quiet" disabled={locked} onClick={() => setCopiesAsked(true)}>
            {t('compose.ccBcc')}
          </Button>
        )}
        <IconButton small icon={X} label={t('reply.close')} onClick={events.onClose} />
      </header>

      <div className="reply-fields">
        <fieldset className="pv-stack" disabled={locked}>
          {reply.replyAll && (
            <p className="pv-hint">
              {t('compose.cc')} : {others.join(', ')}
            </p>
          )}
          {showCopies && (
            <CopyField
              label={t('compose.cc')}
              addresses={text.cc}
              onChange={(cc) => change({ cc })}
              typed={reply.typed.cc}
              onType={(cc) => reply.type({ cc })}
            />
          )}
          {showCopies && (
            <CopyField
              label={t('compose.bcc')}
              addresses={text.bcc}
              onChange={(bcc) => change({ bcc })}
              typed={reply.typed.bcc}
              onType={(bcc) => reply.type({ bcc })}
            />
          )}
          <Form className="pv-row" onSubmit={() => reply.draft(brief)}>
            <TextInput
              ref={briefField}
              aria-label={t('reply.briefLabel')}
              placeholder={t(text.aiDraft ? 'reply.adjustPlaceholder' : 'reply.briefPlaceholder')}
              value={brief}
              onChange={reply.typeBrief}
            />
            <Button type="submit" icon={Sparkles} busy={reply.drafting}>
              {t(text.aiDraft ? 'reply.redraft' : 'reply.draft')}
            </Button>
          </Form>
          <TextArea
            ref={bodyField}
            aria-label={t('drafts.yourReply')}
            placeholder={t(reply.drafting ? 'reply.drafting' : 'reply.placeholder')}
            value={text.body}
            onChange={(body) => change({ body })}
          />
          <AttachmentChips files={attachments.files} onChange={reply.keepFiles} />
          <SignatureStrip
            accountId={row.email.account_id}
            kind="replies"
            choice={reply.signature}
            onChoice={reply.setSignature}
          />
        </fieldset>
      </div>

      <ErrorLine error={reply.error} />
      <footer className="pv-row">
        <SendControls
          undo={undo}
          sending={reply.sending}
          disabled={!reply.sendable}
          onSend={undo.start}
          onSchedule={reply.schedule}
        />
        <AttachButton disabled={locked} onPick={attachments.add} />
        <span className="pv-grow pv-hint pv-ellipsis">{!locked && text.body === text.aiDraft && t('reply.note')}</span>
        <IconButton icon={Trash2} label={t('drafts.discard')} disabled={locked} onClick={reply.discard} />
      </footer>
    </section>
  );
}
