import { useRef, useState } from 'react';
import { useInterval, useLatest, useListed, useOnUnmount } from '../ui';

const COUNTDOWN_SECONDS = 5;

/** Each mounted countdown's way to send at once; a countdown that is not running sends nothing. */
const countdowns = new Set<() => Promise<boolean | void>>();

/**
 * Sends every mail still in its countdown, as if it had run out. Answers, once each send has settled, whether
 * they all left: one that did not is still in its composer, with the reason.
 */
export async function sendCountdownsNow() {
  const sends = await Promise.allSettled([...countdowns].map((sendNow) => sendNow()));
  return sends.every((send) => send.status === 'fulfilled' && send.value !== false);
}

/**
 * Holds a send back for a few seconds, during which it can be cancelled. Leaving meanwhile sends at once. `send`
 * answers false when the mail did not leave.
 */
export function useUndoSend(send: () => Promise<boolean>) {
  const [secondsLeft, setSecondsLeft] = useState<number | null>(null);
  // A ref, so that the last tick and an unmount in the same moment cannot both send.
  const armed = useRef(false);
  const latestSend = useLatest(send);

  function cancel() {
    armed.current = false;
    setSecondsLeft(null);
  }

  function sendNow(): Promise<boolean | void> {
    if (!armed.current) return Promise.resolve();
    cancel();
    return latestSend.current();
  }

  function start() {
    if (armed.current) return;
    armed.current = true;
    setSecondsLeft(COUNTDOWN_SECONDS);
  }

  useInterval(
    () => (secondsLeft! > 1 ? setSecondsLeft(secondsLeft! - 1) : sendNow()),
    secondsLeft === null ? null : 1000,
  );
  useListed(countdowns, sendNow);
  useOnUnmount(sendNow);
  return { secondsLeft, counting: secondsLeft !== null, start, cancel, sendNow };
}

export type UndoSend = ReturnType<typeof useUndoSend>;
