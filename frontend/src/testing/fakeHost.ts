import { cleanup } from '@testing-library/react';
import { onTestFinished } from 'vitest';
import type { CommandName } from '../bridge/commands';

type Args = Record<string, unknown>;
type Answers = { [Name in CommandName | `shell:${string}`]?: (args: Args) => unknown };

/** Stands in for the native side during one test. Listings that it is not told about are empty. */
export function fakeHost(answers: Answers = {}) {
  const calls: [command: string, args: Args][] = [];
  const listeners = new Set<{ event: string; handler: (payload: unknown) => void }>();

  window.__PLIVET__ = {
    async invoke(command, args = {}) {
      calls.push([command, args as Args]);
      const answer = answers[command as CommandName];
      if (answer) return answer(args as Args);
      return /^list_|_folders?$|^suggest_filing$|^known_contacts$|^draft_bcc$/.test(command) ? [] : null;
    },
    listen(event, handler) {
      const listener = { event, handler };
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  onTestFinished(cleanup);

  return {
    /** The arguments of each call to a command, in order. */
    sent: (name: keyof Answers) => calls.filter(([command]) => command === name).map(([, args]) => args),
    commands: () => calls.map(([command]) => command),
    emit: (name: string, payload?: unknown) =>
      listeners.forEach(({ event, handler }) => event === name && handler(payload)),
  };
}

/** An answer, or a failure, that the test gives when it chooses to. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (failure: unknown) => void;
  const promise = new Promise<T>((settle, fail) => ((resolve = settle), (reject = fail)));
  return { promise, resolve, reject };
}
