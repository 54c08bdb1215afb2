import { api, type SignatureSettings } from '../bridge';
import { ask, useLoad } from '../ui';
import { SignatureEditor } from './SignatureEditor';
import './signature.css';

/** An account's signature, and the way to open its editor. */
export function useSignature(accountId: string) {
  const { data, error, setData } = useLoad(async () => {
    const [signature, accounts] = await Promise.all([api.getSignature(accountId), api.listAccounts()]);
    return { signature, account: accounts.find(({ id }) => id === accountId) };
  }, [accountId]);

  /** Answers whether a new signature was saved. */
  async function edit() {
    if (!data?.account) return false;
    const { account, signature } = data;
    const saved = await ask<SignatureSettings>((answer) => (
      <SignatureEditor account={account} stored={signature} onClose={answer} />
    ));
    if (saved) setData({ account, signature: saved });
    return !!saved;
  }

  return { signature: data?.signature, error, edit };
}
