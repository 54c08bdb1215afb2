import { LayoutTemplate, Undo2 } from 'lucide-react';
import { useState } from 'react';
import { api, type AccountConfig, type SignatureSettings } from '../bridge';
import { t } from '../i18n';
import { errorText } from '../lib/errors';
import { askConfirm, Button, Dialog, ErrorLine, notify, Switch, useTask } from '../ui';
import { EditorToolbar } from './EditorToolbar';
import { cleanSignature } from './html';
import { SignaturePreview } from './SignaturePreview';
import { templateHtml, TEMPLATES, type Template } from './templates';
import { useRichText } from './useRichText';

interface Props {
  account: AccountConfig;
  stored: SignatureSettings;
  /** With the new settings once a save has ended, even when the editor was closed while it ran. */
  onSaved: (saved: SignatureSettings) => void;
  onClose: () => void;
}

export function SignatureEditor({ account, stored, onSaved, onClose }: Props) {
  const { busy, error, run, setError } = useTask();
  const editor = useRichText(stored.html, (failure) => setError(errorText(failure)));
  const [newMail, setNewMail] = useState(stored.new_mail);
  const [replies, setReplies] = useState(stored.replies);
  const [showTemplates, setShowTemplates] = useState(stored.html === '');
  const [beforeTemplate, setBeforeTemplate] = useState<string | null>(null);

  function applyTemplate(template: Template) {
    setBeforeTemplate(beforeTemplate ?? editor.html);
    editor.replaceAll(templateHtml(template, account));
  }

  function undoTemplate() {
    editor.replaceAll(beforeTemplate!);
    setBeforeTemplate(null);
  }

  const save = () =>
    run(async () => {
      onSaved(await api.setSignature(account.id, cleanSignature(editor.html), newMail, replies));
      onClose();
      notify(t('sig.saved'));
    });

  async function requestClose() {
    const edited =
      cleanSignature(editor.html) !== cleanSignature(stored.html) ||
      newMail !== stored.new_mail ||
      replies !== stored.replies;
    if (
      !edited ||
      (await askConfirm({
        title: t('sig.discardAsk'),
        text: t('sig.discardText'),
        confirm: t('sig.discard'),
        danger: true,
      }))
    )
      onClose();
  }

  return (
    <Dialog
      size="large"
      className="signature-editor"
      title={t('sig.titleFor', { email: account.email })}
      onClose={requestClose}
      footer={
        <>
          <Switch label={t('sig.onNew')} checked={newMail} onChange={setNewMail} />
          <Switch label={t('sig.onReplies')} checked={replies} onChange={setReplies} />
          <span className="pv-grow" />
          <Button variant="quiet" onClick={requestClose}>
            {t('common.cancel')}
          </Button>
          <Button variant="primary" busy={busy} onClick={save}>
            {t('common.save')}
          </Button>
        </>
      }
    >
      <ErrorLine error={error} />
      <div className="signature-columns">
        <div className="pv-stack">
          <div className="pv-row">
            <Button
              small
              icon={LayoutTemplate}
              aria-expanded={showTemplates}
              onClick={() => setShowTemplates(!showTemplates)}
            >
              {t('sig.templates')}
            </Button>
            {!!beforeTemplate && (
              <Button small variant="quiet" icon={Undo2} onClick={undoTemplate}>
                {t('sig.undoTemplate')}
              </Button>
            )}
          </div>
          {showTemplates && (
            <div className="signature-templates">
              {TEMPLATES.map((template) => (
                <button key={template} type="button" onClick={() => applyTemplate(template)}>
                  <span className="signature-sketch" data-template={template} aria-hidden>
                    <i />
                    <b />
                  </span>
                  {t(`sig.tpl.${template}`)}
                </button>
              ))}
            </div>
          )}
          <div className="signature-sheet">
            <EditorToolbar editor={editor} />
            <div
              className="signature-area"
              role="textbox"
              aria-multiline
              aria-label={t('sig.title')}
              data-autofocus
              data-placeholder={t('sig.placeholder')}
              onKeyDown={(event) => event.key === 'Enter' && event.ctrlKey && event.preventDefault()}
              {...editor.areaProps}
            />
          </div>
        </div>
        <SignaturePreview html={editor.html} sender={account.email} />
      </div>
    </Dialog>
  );
}
