/**
 * Runs `work` one at a time. All the calls made during a run share a single further run,
 * so each caller waits for a run that started after its call.
 */
export function coalesced(work: () => Promise<void>): () => Promise<void> {
  let running: Promise<void> | null = null;
  let queued: Promise<void> | null = null;

  const start = () => (running = work().finally(() => (running = null)));
  const startQueued = () => {
    queued = null;
    return running ?? start();
  };

  return () => (running ? (queued ??= running.then(startQueued, startQueued)) : start());
}
