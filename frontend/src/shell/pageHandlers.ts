import { api, listen } from '../bridge';
import { keepOpenMailsNow } from '../compose/newMail';
import { keepHeldRepliesNow, saveRepliesNow } from '../compose/useReply';
import { sendCountdownsNow } from '../compose/useUndoSend';
import { announce } from '../lib/pageEvents';
import { isTextField } from '../ui';

const STORE_SETTLE_MS = 800;

/** Makes the page behave as an application: no browser menu, and no navigating to a dropped file. */
export function tameBrowser() {
  window.addEventListener('contextmenu', (event) => isTextField(event.target) || event.preventDefault());
  for (const name of ['dragenter', 'dragover', 'drop'] as const) {
    window.addEventListener(name, (event) => {
      const types = event.dataTransfer?.types ?? [];
      if (types.includes('Files') || !isTextField(event.target)) event.preventDefault();
    });
  }
}

/** Another process writes in bursts: the screens reload once it has gone quiet. */
export function relayStoreChanges() {
  let timer: ReturnType<typeof setTimeout>;
  const stop = listen('store-changed', () => {
    clearTimeout(timer);
    timer = setTimeout(() => announce('plivet:mailbox-changed'), STORE_SETTLE_MS);
  });
  return () => {
    clearTimeout(timer);
    stop();
  };
}

/**
 * The user pressed Send and then quit: the mails still in their countdown leave before the process ends. The
 * answer waits for the sends themselves, as a request is counted as mail on its way only once it runs. A mail
 * that could not leave calls the quit off, so that the user sees it in its composer with the reason. What is
 * still being written is kept: replies as they stand, in the store or, for a mail outside the inbox, in Drafts,
 * and new mails in Drafts; a draft that cannot be kept calls the quit off too.
 */
export function finishWritingAtQuit() {
  const stop = listen('quitting', async (quit) => {
    const [sent, saved] = await Promise.all([sendCountdownsNow(), saveRepliesNow()]);
    // A mail that could not leave stays in its composer, where the user sees why.
    const kept = sent && saved && (await Promise.all([keepOpenMailsNow(), keepHeldRepliesNow()])).every(Boolean);
    await api.readyToQuit(quit, !kept);
  });
  // A quit waits for the page only once it has heard this, and the listener is in place by then.
  void api.listeningForQuit();
  return stop;
}
