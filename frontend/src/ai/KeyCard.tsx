import { ExternalLink, KeyRound, Laptop } from 'lucide-react';
import { useRef, useState } from 'react';
import { api, type ProviderInfo } from '../bridge';
import { t } from '../i18n';
import { errorText } from '../lib/errors';
import { Button, Card, Chip, DoneChip, ErrorLine, Field, Form, HUES, openLink, TextInput, useTask } from '../ui';
import { FREE_PROVIDER, keyPage, providerName } from './providers';

/** Must be keyed by its provider, so that a typed key never reaches another one. */
export function KeyCard({ provider, onSaved }: { provider: ProviderInfo; onSaved: () => unknown }) {
  const [key, setKey] = useState('');
  const field = useRef<HTMLInputElement>(null);
  const submit = useRef<HTMLButtonElement>(null);
  const { busy, error, run } = useTask();
  const name = providerName(provider);
  const page = keyPage(provider);

  if (!provider.requires_key)
    return <Card icon={Laptop} title={name} lead={t('ai.localHint', { v: provider.base_url })} />;

  const save = () =>
    run(async () => {
      await api
        .testApiKey(provider.id, key.trim())
        .catch((failure) => Promise.reject(t('settings.keyRejected', { name, e: errorText(failure) })));
      await api.saveApiKey(provider.id, key.trim());
      // The emptied field turns the button off, which would hand its focus to the page: the field takes it.
      if ([document.body, submit.current].includes(document.activeElement as HTMLElement)) field.current?.focus();
      // A key typed while this one was being tested is the user's next one, not yet saved.
      setKey((typed) => (typed === key ? '' : typed));
      await onSaved();
    });

  return (
    <Card
      icon={KeyRound}
      title={t('settings.keyFor', { name })}
      lead={t(provider.id === FREE_PROVIDER ? 'ai.free.how' : 'ai.paid.how', { name })}
      action={
        provider.has_key ? (
          <DoneChip label={t('settings.keySaved')} />
        ) : (
          <Chip color={HUES.amber}>{t('settings.keyMissing')}</Chip>
        )
      }
    >
      <Form onSubmit={save}>
        <Field
          label={t('settings.key')}
          hint={
            page && (
              <Button small variant="link" icon={ExternalLink} onClick={() => openLink(page)}>
                {t('ai.getKey', { name })}
              </Button>
            )
          }
          action={
            <Button ref={submit} type="submit" variant="primary" busy={busy} disabled={!key.trim()}>
              {t(busy ? 'settings.keyChecking' : 'common.save')}
            </Button>
          }
        >
          <TextInput
            ref={field}
            type="password"
            autoComplete="off"
            placeholder={provider.has_key ? '••••••••••••••••' : t('ai.keyPlaceholder')}
            value={key}
            onChange={setKey}
          />
        </Field>
      </Form>
      <ErrorLine error={error} />
    </Card>
  );
}
