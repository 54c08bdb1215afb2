import { Check, Copy } from 'lucide-react';
import { t } from '../i18n';
import { Button } from './Button';
import { copyText } from './desktop';
import { useFlash } from './hooks';

function CopyButton({ text }: { text: string }) {
  const [copied, flashCopied] = useFlash();
  return (
    <Button small icon={copied ? Check : Copy} onClick={() => copyText(text, flashCopied)}>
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
