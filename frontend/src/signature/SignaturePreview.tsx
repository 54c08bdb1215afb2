import { useState } from 'react';
import { api } from '../bridge';
import { t } from '../i18n';
import { ErrorLine, HtmlFrame, Segmented, useDebounced, useLoad } from '../ui';
import { cleanSignature, signatureHtmlDocument } from './html';

const PREVIEW_DELAY_MS = 220;
const FORMS = ['desktop', 'phoneView', 'asText'] as const;

/** The signature under a sample mail, as the native sanitiser will let it out. */
export function SignaturePreview({ html, sender }: { html: string; sender: string }) {
  const [form, setForm] = useState<(typeof FORMS)[number]>('desktop');
  const [settled, setSettled] = useState(html);
  useDebounced(() => setSettled(html), PREVIEW_DELAY_MS, [html]);
  const { data, error } = useLoad(() => api.previewSignature(cleanSignature(settled)), [settled]);

  return (
    <section className="signature-preview pv-stack" aria-label={t('sig.previewTitle')}>
      <div className="pv-row">
        <h3 className="pv-grow">{t('sig.previewTitle')}</h3>
        <Segmented
          label={t('sig.previewTitle')}
          value={form}
          options={FORMS.map((value) => ({ value, label: t(`sig.${value}`) }))}
          onChange={setForm}
        />
      </div>
      <ErrorLine error={error} />
      <div className="signature-sample" data-form={form}>
        <header>
          <strong>{t('sig.sampleSubject')}</strong>
          <p className="pv-hint pv-ellipsis">{sender}</p>
        </header>
        {form === 'asText' ? (
          <pre>{`${t('sig.sampleBody')}\n\n${data?.text ?? ''}`}</pre>
        ) : (
          <HtmlFrame
            title={t('sig.previewTitle')}
            html={signatureHtmlDocument(data?.html ?? '', t('sig.sampleBody'))}
          />
        )}
      </div>
    </section>
  );
}
