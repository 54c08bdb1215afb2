import { Check, Copy } from 'lucide-react';
import { t } from '../i18n';
import { errorText } from '../lib/errors';
import { Button } from './Button';
import { useFlash } from './hooks';
import { notify } from './toasts';

function CopyButton({ text }: { text: string }) {
  const [copied, flashCopied] = useFlash();
  const copy = () => navigator.clipboard.writeText(text).then(flashCopied, (error) => notify(errorText(error)));
  return (
    <Button small icon={copied ? Check : Copy} onClick={copy}>
      {t(copied ? 'common.copied' : 'common.copy')}
    </Button>
  );
}

/** A text to be pasted somewhere else. */
export function CopyBlock({ text }: { text: string }) {
  return (
    <div className="pv-copy">
      <pre className="pv-grow">{text}</pre>
      <CopyButton text={text} />
    </div>
  );
}
