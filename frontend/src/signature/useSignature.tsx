import { api, type SignatureSettings } from '../bridge';
import { ask, useLatest, useLoad } from '../ui';
import { SignatureEditor } from './SignatureEditor';
import './signature.css';

/** An account's signature, and the way to open its editor; `onSaved` is told of each new signature. */
export function useSignature(accountId: string, onSaved?: () => void) {
  const {
    data: loaded,
    error,
    setData,
  } = useLoad(async () => {
    const [signature, accounts] = await Promise.all([api.getSignature(accountId), api.listAccounts()]);
    return { accountId, signature, account: accounts.find(({ id }) => id === accountId) };
  }, [accountId]);
  // What was read for the account before stays while the next one is read, and when its reading fails.
  const data = loaded?.accountId === accountId ? loaded : undefined;
  const shownAccount = useLatest(accountId);

  function edit() {
    if (!data?.account) return;
    const { account, signature } = data;
    // A save goes on once the editor is closed, and the account shown may have changed by its end.
    const saved = (settings: SignatureSettings) => {
      if (shownAccount.current === account.id) setData({ accountId: account.id, account, signature: settings });
      onSaved?.();
    };
    void ask<never>((close) => (
      <SignatureEditor account={account} stored={signature} onSaved={saved} onClose={() => close(null)} />
    ));
  }

  return { signature: data?.signature, error, edit };
}
