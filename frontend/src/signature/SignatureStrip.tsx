import { Signature } from 'lucide-react';
import { t } from '../i18n';
import { Button, ErrorLine, HtmlFrame } from '../ui';
import { signatureHtmlDocument } from './html';
import { useSignature } from './useSignature';

const TALLEST = 420;

export function SignatureFrame({ html }: { html: string }) {
  return <HtmlFrame title={t('sig.title')} html={signatureHtmlDocument(html)} maxHeight={TALLEST} />;
}

interface Props {
  accountId: string;
  kind: 'new_mail' | 'replies';
  /** The user's choice for this mail; null leaves it to the account's settings. */
  choice: boolean | null;
  onChoice: (choice: boolean) => void;
}

export function SignatureStrip({ accountId, kind, choice, onChoice }: Props) {
  const { signature, error, edit } = useSignature(accountId);
  if (!signature) return <ErrorLine error={error} />;
  if (!signature.html)
    return (
      <div>
        <Button small variant="quiet" icon={Signature} onClick={edit}>
          {t('sig.create')}
        </Button>
      </div>
    );

  const included = choice ?? signature[kind];
  return (
    <div className="signature-strip">
      <div className="pv-row">
        <span className="pv-grow pv-eyebrow">{t(included ? 'sig.title' : 'sig.without')}</span>
        <Button small variant="link" onClick={() => onChoice(!included)}>
          {t(included ? 'sig.removeHere' : 'sig.addHere')}
        </Button>
        <Button small variant="link" onClick={edit}>
          {t('sig.editShort')}
        </Button>
      </div>
      {included && <SignatureFrame html={signature.html} />}
    </div>
  );
}
