import { CircleAlert, RefreshCw, Trash2 } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { api, type AccountConfig, type AccountOverview } from '../bridge';
import { t, tCount } from '../i18n';
import { formatShortDate } from '../i18n/format';
import { DAY, HOUR, MINUTE, parseDate } from '../lib/dates';
import { coalesced } from '../lib/coalesced';
import { errorText, ignoreFailure } from '../lib/errors';
import { announce, onPageEvent } from '../lib/pageEvents';
import { SignatureFrame } from '../signature/SignatureStrip';
import { useSignature } from '../signature/useSignature';
import {
  askDestructive,
  Banner,
  Button,
  Card,
  Chip,
  DoneChip,
  ErrorLine,
  Field,
  HUES,
  IconButton,
  TextInput,
  useFlash,
  useLatest,
  useTask,
} from '../ui';
import { AccountMark } from './AccountMark';
import { accountBrand } from './brands';
import { useOAuthProviders } from './oauthProviders';
import { OAuthButton, PasswordForm } from './SignIn';

function lastSyncText(stamp: string | null) {
  if (!stamp) return t('accounts.never');
  const date = parseDate(stamp);
  const age = Date.now() - date.getTime();
  if (age < MINUTE) return t('accounts.justNow');
  if (age < HOUR) return t('accounts.minutesAgo', { n: Math.floor(age / MINUTE) });
  return age < DAY ? t('accounts.hoursAgo', { n: Math.floor(age / HOUR) }) : formatShortDate(date);
}

interface Props {
  account: AccountOverview;
  /** Told of the account signed in, when the change is a sign-in. */
  onChanged: (signedIn?: AccountConfig) => void;
}

function SenderNameField({ account, onChanged }: Props) {
  const stored = account.sender_name ?? '';
  const [name, setName] = useState(stored);
  const editing = useRef(false);
  const [saved, flashSaved] = useFlash();
  const [error, setError] = useState<string | null>(null);
  // A name typed while the one before is being saved is saved after it, so that the last one typed wins.
  const unsaved = useRef<string | null>(null);
  const saving = useRef(0);
  const [saveUnsaved] = useState(() =>
    coalesced(async () => {
      const wanted = unsaved.current;
      unsaved.current = null;
      if (wanted !== null) await api.setSenderName(account.id, wanted);
    }),
  );
  // The name shown follows the stored one, which a new signature can change, except while the user writes or a
  // name of theirs is still being saved.
  useEffect(() => {
    if (!editing.current && !saving.current) setName(stored);
  }, [stored]);
  // A screen that goes while the field still has the focus, as the guide does on Escape, gives it no blur.
  const typed = useLatest({ name, stored });
  useEffect(
    () => () => {
      const { name, stored } = typed.current;
      if (!editing.current || name === stored) return;
      api.setSenderName(account.id, name).then(() => announce('plivet:accounts-changed'), ignoreFailure);
    },
    [account.id, typed],
  );

  async function save() {
    editing.current = false;
    if (name === stored && !saving.current) return;
    unsaved.current = name;
    saving.current++;
    setError(null);
    try {
      await saveUnsaved();
    } catch (failure) {
      setError(errorText(failure));
      return;
    } finally {
      saving.current--;
    }
    setError(null);
    flashSaved();
    // A blank name gives the account back the name that it goes by without one, which may be the one shown before.
    if (!name.trim()) setName(stored);
    // A new password stores the whole account again, as this screen knows it.
    onChanged();
  }

  return (
    <div className="pv-stack">
      <Field
        label={t('accounts.senderName')}
        hint={
          saved ? (
            <span className="account-saved" role="status">
              ✓ {t('accounts.senderNameSaved')}
            </span>
          ) : (
            t('accounts.senderNameHint')
          )
        }
      >
        <TextInput
          placeholder={t('sig.tplName')}
          maxLength={80}
          value={name}
          onChange={setName}
          onFocus={() => (editing.current = true)}
          onBlur={save}
          onKeyDown={(event) => event.key === 'Enter' && event.currentTarget.blur()}
        />
      </Field>
      <ErrorLine error={error} />
    </div>
  );
}

function AccountSignatureCard({ accountId, onChanged }: { accountId: string; onChanged: () => void }) {
  // The sender name that the account goes by may come from its signature.
  const { signature, error, edit } = useSignature(accountId, onChanged);
  return (
    <div className="account-signature">
      <div className="pv-row">
        <span className="pv-grow">{t('sig.title')}</span>
        <Button small variant="link" disabled={!signature} onClick={edit}>
          {t(signature?.html ? 'sig.edit' : 'sig.create')}
        </Button>
      </div>
      <ErrorLine error={error} />
      <div className="signature-strip">
        {signature?.html ? <SignatureFrame html={signature.html} /> : <p className="pv-hint">{t('sig.empty')}</p>}
      </div>
    </div>
  );
}

function useRemoval(id: string, email: string, onChanged: () => void) {
  const { error, run } = useTask();
  async function remove() {
    const confirmed = await askDestructive(t('accounts.remove'), t('accounts.removeConfirm', { email }));
    if (confirmed && (await run(() => api.removeAccount(id)))) onChanged();
  }
  return { error, remove };
}

/** An account whose stored settings no longer read: nothing can be done with it but remove it. */
export function UnreadableAccountCard({ account, onChanged }: Props) {
  const { id, messages, unreadable } = account;
  const removal = useRemoval(id, id, onChanged);
  return (
    <Card
      title={id}
      lead={tCount('accounts.mails', messages)}
      mark={<AccountMark account={{ ...account, label: id }} />}
      action={
        <Chip icon={CircleAlert} color={HUES.red}>
          {t('accounts.unreadable')}
        </Chip>
      }
    >
      <Banner
        tone="error"
        actions={
          <Button small variant="danger" onClick={removal.remove}>
            {t('accounts.remove')}
          </Button>
        }
      >
        {t('accounts.unreadableLead')}
        <p className="pv-hint">{unreadable}</p>
      </Banner>
      <ErrorLine error={removal.error} />
    </Card>
  );
}

/**
 * Whether the account's servers let it in, as the latest check found: a check asked for while another runs, as
 * after a sign-in, replaces it, since the one under way may have tried a password or token that is gone.
 */
function useHealth(id: string) {
  const [health, setHealth] = useState({ busy: true, error: null as string | null });
  const latestCheck = useRef(0);

  const check = useCallback(async () => {
    const request = ++latestCheck.current;
    setHealth({ busy: true, error: null });
    let error: string | null = null;
    try {
      await api.checkAccount(id);
    } catch (failure) {
      error = errorText(failure);
    }
    if (request === latestCheck.current) setHealth({ busy: false, error });
  }, [id]);
  useEffect(() => void check(), [check]);
  // Wherever it was made from: a sign-in can end after the screen that asked for it was left, and the card shown since
  // would still show what the sign-in put right.
  useEffect(() => onPageEvent('plivet:accounts-changed', (signedIn) => signedIn === id && void check()), [id, check]);

  return { ...health, check };
}

export function AccountCard({ account, onChanged }: Props) {
  const { id, email, oauth } = account;
  const health = useHealth(id);
  const removal = useRemoval(id, email, onChanged);
  const [askingPassword, setAskingPassword] = useState(false);
  // A build without the provider's sign-in cannot redo it: an app password still lets the account in.
  const providers = useOAuthProviders();
  const signsInWithOAuth = oauth && providers?.includes(oauth) !== false;
  // The sign-in belongs to the card, not to the banner above it: a check beside it hides the banner, and must take
  // neither the sign-in under way nor its failure with it, nor a password being typed.
  const signIn = useTask();
  const offersSignIn = health.error !== null || (health.busy && askingPassword) || signIn.busy || signIn.error !== null;

  function onSignedIn(signedIn: AccountConfig) {
    setAskingPassword(false);
    onChanged(signedIn);
  }

  function recheck() {
    signIn.setError(null);
    void health.check();
  }

  const facts = [
    accountBrand(account)?.name ?? account.imap.host,
    tCount('accounts.mails', account.messages),
    t('accounts.lastSync', { when: lastSyncText(account.last_sync) }),
  ];
  return (
    <Card
      title={email}
      lead={facts.join(' · ')}
      mark={<AccountMark account={account} />}
      action={
        <>
          {health.busy ? (
            <Chip>{t('accounts.checking')}</Chip>
          ) : health.error ? (
            <Chip icon={CircleAlert} color={HUES.red}>
              {t('accounts.broken')}
            </Chip>
          ) : (
            <DoneChip label={t('accounts.ok')} />
          )}
          <IconButton icon={RefreshCw} label={t('accounts.recheck')} busy={health.busy} onClick={recheck} />
          <IconButton icon={Trash2} label={t('accounts.remove')} onClick={removal.remove} />
        </>
      }
    >
      <ErrorLine error={removal.error} />
      {health.error && (
        <Banner
          tone="error"
          actions={
            !signsInWithOAuth &&
            !askingPassword && (
              <Button small onClick={() => setAskingPassword(true)}>
                {t('accounts.updatePassword')}
              </Button>
            )
          }
        >
          {health.error}
        </Banner>
      )}
      {offersSignIn && (
        <>
          {signsInWithOAuth && <OAuthButton provider={oauth} loginHint={email} onAdded={onSignedIn} task={signIn} />}
          {askingPassword && (
            <PasswordForm autoFocus account={{ ...account, oauth: null }} onAdded={onSignedIn} task={signIn} />
          )}
        </>
      )}
      <div className="account-identity">
        <SenderNameField account={account} onChanged={onChanged} />
        <AccountSignatureCard accountId={id} onChanged={onChanged} />
      </div>
    </Card>
  );
}
