import { api, type AccountConfig } from '../bridge';
import { errorText } from '../lib/errors';
import { mailbox, useMailbox } from './state';

const ERROR_MS = 15_000;
const SEPARATOR = ' · ';

const needsSignIn = (text: string) => text.includes('reconnecte ce compte');

// Each time an account is asked and each withdrawal take a number from one count. A check or pass that fails after a
// sign-in, or after a pass that reached the account, tried a token that is gone or was wrong about it, and offers no
// reconnection.
let moment = 0;
const withdrawnAt = new Map<string, number>();
const withdrawnSince = (id: string, asked: number) => (withdrawnAt.get(id) ?? 0) > asked;

function offerReconnection({ id }: AccountConfig, asked: number) {
  if (withdrawnSince(id, asked)) return;
  useMailbox.setState(({ expiredIds }) => ({ expiredIds: [...new Set([...expiredIds, id])] }));
}

export function withdrawReconnection({ id }: Pick<AccountConfig, 'id'>) {
  withdrawnAt.set(id, ++moment);
  useMailbox.setState(({ expiredIds }) => ({ expiredIds: expiredIds.filter((other) => other !== id) }));
}

function findExpiredAccounts() {
  const asked = ++moment;
  for (const account of mailbox().accounts ?? []) {
    if (!account.oauth) continue;
    api.checkAccount(account.id).catch((error) => needsSignIn(errorText(error)) && offerReconnection(account, asked));
  }
}

let errorTimer: ReturnType<typeof setTimeout>;

/** Fills the mailbox's error line. An expired sign-in gets a button instead of a sentence. */
export function showError(error: unknown) {
  const pieces = errorText(error).split(SEPARATOR);
  if (pieces.some(needsSignIn)) findExpiredAccounts();
  const text = pieces.filter((piece) => !needsSignIn(piece)).join(SEPARATOR);
  if (!text) return;
  useMailbox.setState({ error: text });
  clearTimeout(errorTimer);
  errorTimer = setTimeout(() => useMailbox.setState({ error: null }), ERROR_MS);
}

/** Gathers the failures of something done for several accounts, so that one of them does not stop the others. */
export function failureLog(accounts: AccountConfig[]) {
  const texts: string[] = [];
  const asked = new Map<string, number>();
  const made = ++moment;
  return {
    /** Notes that the account is asked now, where the accounts are asked in turn rather than all at once. */
    asking({ id }: AccountConfig) {
      asked.set(id, ++moment);
    },
    add(account: AccountConfig, error: unknown) {
      const text = errorText(error);
      if (account.oauth && needsSignIn(text)) offerReconnection(account, asked.get(account.id) ?? made);
      else texts.push(accounts.length > 1 ? `${account.email} : ${text}` : text);
    },
    show: () => showError(texts.join(SEPARATOR)),
  };
}

/** Asks all the accounts at once, shows what failed and returns the other answers. */
export async function fromEachAccount<T>(
  accounts: AccountConfig[],
  ask: (account: AccountConfig) => Promise<T>,
): Promise<T[]> {
  const failures = failureLog(accounts);
  const answers = await Promise.all(
    accounts.map((account) =>
      ask(account).then(
        (answer) => [answer],
        (error) => (failures.add(account, error), []),
      ),
    ),
  );
  failures.show();
  return answers.flat();
}
