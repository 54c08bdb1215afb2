import { releaseNotes } from '../../updates/releases';
import { commands, type CommandName } from '../commands';
import type { Host } from '../host';
import { accountAnswers } from './accounts';
import { assistantAnswers } from './assistants';
import { mailboxAnswers } from './mailbox';
import { ruleAnswers } from './rules';
import { events, pause, type Answers } from './support';
import { writingAnswers } from './writing';

const answers: Answers = {
  ...accountAnswers,
  ...assistantAnswers,
  ...mailboxAnswers,
  ...ruleAnswers,
  ...writingAnswers,
};

const shellAnswers: Record<string, (args: Record<string, unknown>) => unknown> = {
  'shell:version': () => releaseNotes[0]?.version,
  'shell:set_title': ({ title }) => (document.title = String(title)),
  'shell:open_url': ({ url }) => void window.open(String(url), '_blank', 'noopener'),
  'shell:listening_for_quit': () => null,
};

/** A preview of the interface in a plain browser: made-up data that lives until the page is reloaded. */
export const demoHost: Host = {
  async invoke(command, args = {}) {
    const values = args as Record<string, unknown>;
    if (command in shellAnswers) return shellAnswers[command]?.(values);
    await pause(80);
    const name = command as CommandName;
    const answer = answers[name] as ((...values: unknown[]) => unknown) | undefined;
    return structuredClone((await answer?.(...commands[name].keys.map((key) => values[key]))) ?? null);
  },
  listen(event, handler) {
    const listener = (raised: Event) => handler((raised as CustomEvent).detail);
    events.addEventListener(event, listener);
    return () => events.removeEventListener(event, listener);
  },
};
