import { api, listen } from '../bridge';
import { finishWritingNow } from '../compose/atProcessEnd';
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
 * The user pressed Send and then quit: the mails still in their countdown leave, and what is being written is
 * kept, before the process ends. The answer waits for the sends themselves, as a request is counted as mail on
 * its way only once it runs. A mail that could not leave, or be kept, calls the quit off, so that the user sees it
 * in its composer with the reason.
 */
export function finishWritingAtQuit() {
  const stop = listen('quitting', async (quit) => {
    await api.readyToQuit(quit, (await finishWritingNow()) !== null);
  });
  // A quit waits for the page only once it has heard this, and the listener is in place by then.
  void api.listeningForQuit();
  return stop;
}
