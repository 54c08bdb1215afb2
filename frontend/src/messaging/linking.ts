// Linking waits minutes for the user's first message to the bot, so its state outlives the screen.

import { create } from 'zustand';
import { api, type AssistantStatus } from '../bridge';
import { t } from '../i18n';
import { errorText } from '../lib/errors';
import { notify } from '../ui';

export const useTelegram = create(() => ({
  status: null as AssistantStatus | null,
  /** The relay bot's link, with the current pairing code. */
  quickLink: null as string | null,
  /** The user's own bot, once Telegram has accepted its token. */
  bot: null as string | null,
  /** The token that the user pasted, which a link refused once Telegram has named the bot must not take away. */
  token: '',
  linkingToken: false,
  error: null as string | null,
  /** Why the relay could not be asked. The next answer clears it. */
  quickError: null as string | null,
}));

const showFailure = (failure: unknown) => useTelegram.setState({ error: errorText(failure) });
const showQuickFailure = (failure: unknown) => useTelegram.setState({ quickError: errorText(failure) });

/** A reading that succeeds takes away the failure of an earlier one, or of a link tried before the screen was left. */
export const reloadStatus = () =>
  api.assistantStatus().then((status) => useTelegram.setState({ status, error: null }), showFailure);

let starting = false;

/**
 * Shows the relay's link, with a new pairing code unless one is shown already: each code replaces the last, so that
 * a new one on coming back to the screen would lose the pairing that the user has begun on the phone with the QR code.
 */
export async function startPairing() {
  if (starting || useTelegram.getState().quickLink) return;
  starting = true;
  await api.telegramQuickStart().then((quickLink) => useTelegram.setState({ quickLink }), showQuickFailure);
  starting = false;
}

/** Runs a command that answers the bot's name once it is linked. */
async function link(command: () => Promise<string | null>) {
  const stop = api.onTelegramBot((bot) => {
    useTelegram.setState({ bot, error: null });
    void reloadStatus();
  });
  try {
    const bot = await command();
    if (bot === null) return;
    notify(t('telegram.done', { bot }));
    await reloadStatus();
    // The relay has given its token away: a link made again, once this one is undone, takes a new code.
    useTelegram.setState({ bot: null, error: null, quickLink: null });
  } finally {
    stop();
  }
}

export async function linkToken(token: string) {
  if (useTelegram.getState().linkingToken) return;
  useTelegram.setState({ linkingToken: true, error: null });
  await link(() => api.telegramLink(token))
    .then(() => useTelegram.setState({ token: '' }))
    .catch(showFailure);
  useTelegram.setState({ linkingToken: false, bot: null });
}

let checking = false;

// Only when the relay could not be asked, or its answer not read, is the code still its own. Any later failure
// comes after the relay gave its token away, and the code shown can pair no bot any more.
const relayKeptTheCode = (failure: unknown) =>
  ['le relais Telegram de Plivet ne répond pas', 'réponse du relais illisible'].some((words) =>
    errorText(failure).startsWith(words),
  );

/** Asks the relay whether the pairing is done, unless an earlier question is still open. */
export async function checkPairing() {
  if (checking || useTelegram.getState().linkingToken) return;
  checking = true;
  try {
    await link(api.telegramQuickCheck);
    useTelegram.setState({ quickError: null });
  } catch (failure) {
    const { bot, linkingToken } = useTelegram.getState();
    if (bot && !linkingToken) {
      useTelegram.setState({ bot: null, error: errorText(failure), quickLink: null });
    } else if (relayKeptTheCode(failure)) {
      showQuickFailure(failure);
    } else {
      useTelegram.setState({ quickError: errorText(failure), quickLink: null });
      void startPairing();
    }
  } finally {
    checking = false;
  }
}

export const botLink = (bot: string, startCode?: string | null) =>
  `https://t.me/${bot}${startCode ? `?start=${startCode}` : ''}`;

/** The same chat in Telegram's web client, which needs nothing installed. */
export function webClientLink(bot: string, startCode?: string | null) {
  const address = `tg://resolve?domain=${bot}${startCode ? `&start=${startCode}` : ''}`;
  return `https://web.telegram.org/k/#?tgaddr=${encodeURIComponent(address)}`;
}
