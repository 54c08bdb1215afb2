import { useState } from 'react';
import { api, type AccountConfig, type OAuthProvider } from '../bridge';
import { t } from '../i18n';
import { askConfirm, BrandLogo, Button, ErrorLine, Field, Form, TextInput, useTask } from '../ui';
import { GOOGLE_LOGO, MICROSOFT_LOGO } from './brands';
import { useOAuthProviders } from './oauthProviders';

type OnAdded = (account: AccountConfig) => void;
/** Where a sign-in runs, for a caller that must know of it beyond the life of the button or form. */
type SignInTask = ReturnType<typeof useTask>;

const acceptGoogleNotice = () =>
  askConfirm({
    title: t('accounts.googleNoticeTitle'),
    confirm: t('accounts.googleContinue'),
    text: (
      <>
        <p>{t('accounts.googleNotice')}</p>
        <p className="pv-muted">{t('accounts.googleSteps')}</p>
      </>
    ),
  });

export function OAuthButton({
  provider,
  loginHint,
  onAdded,
  task,
}: {
  provider: OAuthProvider;
  loginHint?: string;
  onAdded: OnAdded;
  task?: SignInTask;
}) {
  const providers = useOAuthProviders();
  const missing = providers?.includes(provider) === false;
  const ownTask = useTask();
  const { busy, error, run } = task ?? ownTask;

  async function signIn() {
    if (provider === 'google' && !(await acceptGoogleNotice())) return;
    await run(async () => onAdded(await api.oauthConnect(provider, loginHint)));
  }

  return (
    <div className="oauth pv-stack">
      {/* Not to be clicked before it is known to work: a build without it would only answer with an error. */}
      <Button busy={busy} disabled={!providers || missing} onClick={signIn}>
        {!busy && <BrandLogo logo={provider === 'google' ? GOOGLE_LOGO : MICROSOFT_LOGO} size={16} />}
        {t(busy ? 'accounts.oauthWaiting' : `accounts.${provider}`)}
      </Button>
      <p className="pv-hint">{t(missing ? 'accounts.oauthDisabled' : `accounts.${provider}For`)}</p>
      <ErrorLine error={error} />
    </div>
  );
}

export function PasswordForm({
  account,
  autoFocus,
  onAdded,
  task,
}: {
  account: AccountConfig;
  autoFocus?: boolean;
  onAdded: OnAdded;
  task?: SignInTask;
}) {
  const [password, setPassword] = useState('');
  const ownTask = useTask();
  const { busy, error, run } = task ?? ownTask;

  const connect = () =>
    run(async () => {
      await api.addAccount(account, password);
      setPassword('');
      onAdded(account);
    });

  return (
    <Form className="pv-stack" onSubmit={connect}>
      <Field
        label={t('accounts.password')}
        hint={t('accounts.passwordHint')}
        action={
          <Button type="submit" variant="primary" busy={busy} disabled={!password}>
            {t(busy ? 'accounts.connecting' : 'accounts.connect')}
          </Button>
        }
      >
        <TextInput type="password" autoFocus={autoFocus} autoComplete="off" value={password} onChange={setPassword} />
      </Field>
      <ErrorLine error={error} />
    </Form>
  );
}

/** The way in for an account whose servers are known. Without the provider's sign-in, an app password still works. */
export function SignIn({ account, autoFocus, onAdded }: Parameters<typeof PasswordForm>[0]) {
  const providers = useOAuthProviders();
  if (account.oauth && providers?.includes(account.oauth) !== false)
    return <OAuthButton provider={account.oauth} loginHint={account.email} onAdded={onAdded} />;
  return <PasswordForm account={{ ...account, oauth: null }} autoFocus={autoFocus} onAdded={onAdded} />;
}
