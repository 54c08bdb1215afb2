import { Import, MailPlus } from 'lucide-react';
import { useState } from 'react';
import { api, type AccountConfig, type DiscoveryResult, type ImportCandidate } from '../bridge';
import { t } from '../i18n';
import { Banner, Button, Card, Chip, ErrorLine, Field, Form, TextInput, useLatest, useTask } from '../ui';
import { AccountMark } from './AccountMark';
import { ServerFields } from './ServerFields';
import { useOAuthProviders } from './oauthProviders';
import { OAuthButton, SignIn } from './SignIn';

interface Props {
  /** The ids of the accounts that are already there. */
  present: string[];
  onAdded: (account: AccountConfig) => void;
}

// The address outlives the form, so that leaving its page and coming back (the guide's "Retour") keeps it.
let typedAddress = '';

function AddressForm({ onAdded }: Pick<Props, 'onAdded'>) {
  const [email, setEmail] = useState(() => typedAddress);
  const [found, setFound] = useState<DiscoveryResult | null>(null);
  const { busy, error, run } = useTask();
  const guessed = found?.source === 'guess';
  const typed = useLatest(email);

  // Settings found for one address must not be signed in with under another.
  function retype(address: string) {
    typedAddress = address;
    setEmail(address);
    setFound(null);
  }

  // A sign-in can answer minutes later: an address typed since then is the user's next one.
  function signedIn(address: string, account: AccountConfig) {
    if (typed.current === address) retype('');
    onAdded(account);
  }

  return (
    <>
      <Form onSubmit={() => run(async () => setFound(await api.discoverAccount(email)))}>
        <Field
          label={t('accounts.email')}
          hint={!found && t('accounts.otherFor')}
          action={
            <Button type="submit" variant={found ? 'secondary' : 'primary'} busy={busy} disabled={!email.trim()}>
              {t('accounts.detect')}
            </Button>
          }
        >
          <TextInput
            inputMode="email"
            placeholder={t('accounts.emailPlaceholder')}
            readOnly={busy}
            value={email}
            onChange={retype}
          />
        </Field>
      </Form>
      <ErrorLine error={error} />
      {found && (
        <div className="pv-panel pv-stack">
          {(found.help || guessed) && (
            <Banner tone={guessed ? 'warning' : 'info'}>
              {[found.help, guessed && t('accounts.guessHint')].filter(Boolean).join(' ')}
            </Banner>
          )}
          <ServerFields account={found.account} onChange={(account) => setFound({ ...found, account })} />
          <SignIn autoFocus account={found.account} onAdded={(account) => signedIn(email, account)} />
        </div>
      )}
    </>
  );
}

export function AddAccountCard({ onAdded }: Pick<Props, 'onAdded'>) {
  // In a build that can sign in with neither, the way that works comes first.
  const addressFirst = useOAuthProviders()?.length === 0;
  const buttons = (
    <div className="oauth-buttons">
      <OAuthButton provider="google" onAdded={onAdded} />
      <OAuthButton provider="microsoft" onAdded={onAdded} />
    </div>
  );
  return (
    <Card icon={MailPlus} title={t('accounts.add')} lead={t('accounts.quickLead')}>
      {!addressFirst && (
        <>
          {buttons}
          <p className="account-divider pv-hint">{t('accounts.other')}</p>
        </>
      )}
      <AddressForm onAdded={onAdded} />
      {addressFirst && buttons}
    </Card>
  );
}

const SOURCES = { outlook_classic: 'Outlook', thunderbird: 'Thunderbird' };

export function ImportCard({ present, onAdded }: Props) {
  const [found, setFound] = useState<ImportCandidate[] | null>(null);
  const { busy, error, run } = useTask();
  const scan = () => run(async () => setFound(await api.scanImports()));
  const toImport = found?.filter(({ account }) => !present.includes(account.id));

  return (
    <Card
      icon={Import}
      title={t('accounts.import')}
      lead={t('accounts.importLead')}
      action={
        <Button busy={busy} onClick={scan}>
          {t('accounts.scan')}
        </Button>
      }
    >
      <ErrorLine error={error} />
      {toImport?.length === 0 && <Banner>{t('accounts.importNone')}</Banner>}
      {toImport?.map(({ account, source }) => (
        <div key={account.id} className="pv-panel pv-stack" role="group" aria-label={account.email}>
          <div className="pv-row">
            <AccountMark account={account} size={30} />
            <div className="pv-grow">
              <h3 className="pv-ellipsis">{account.email}</h3>
              <p className="pv-hint">
                {account.imap.host}:{account.imap.port}
              </p>
            </div>
            <Chip>{SOURCES[source]}</Chip>
          </div>
          <SignIn account={account} onAdded={onAdded} />
        </div>
      ))}
    </Card>
  );
}
