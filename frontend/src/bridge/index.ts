import { commands, type AnswerOf, type ArgumentsOf, type CommandName } from './commands';
import { host } from './host';
import type { DownloadProgress, SyncProgress } from './records';

export { insideHost } from './host';
export type * from './records';

interface NativeEvents {
  'store-changed': void;
  'sync-progress': SyncProgress;
  /** The number of new mails that a check announced; 0 after a notification's action or a reminder. */
  'inbox-updated': number;
  'mail-filed': string;
  'scheduled-changed': void;
  'open-mail': { account_id: string; uid: number };
  'telegram-bot': string;
  'dictation-progress': DownloadProgress;
  'update-progress': DownloadProgress;
  'link-clicked': { url: string };
  /** The number of this request to quit, to be handed back once the page is ready. */
  quitting: number;
}

/** Subscribes to an event of the native side, until the returned function is called. */
export function listen<Name extends keyof NativeEvents>(name: Name, handler: (payload: NativeEvents[Name]) => void) {
  return host().listen(name, handler as (payload: unknown) => void);
}

type CamelCase<Name> = Name extends `${infer Head}_${infer Tail}` ? `${Head}${Capitalize<CamelCase<Tail>>}` : Name;

type CommandMethods = {
  [Name in CommandName as CamelCase<Name>]: (...values: ArgumentsOf<Name>) => Promise<AnswerOf<Name>>;
};

const commandMethods = Object.fromEntries(
  Object.entries(commands).map(([name, { keys }]) => [
    name.replace(/_(.)/g, (_, letter: string) => letter.toUpperCase()),
    (...values: unknown[]) => host().invoke(name, Object.fromEntries(keys.map((key, i) => [key, values[i] ?? null]))),
  ]),
) as unknown as CommandMethods;

/** The one way to the native side: `list_messages` is `api.listMessages(accountId, limit)`. */
export const api = {
  ...commandMethods,
  openLink: (url: string) => host().invoke('shell:open_url', { url }),
  appVersion: () => host().invoke('shell:version') as Promise<string>,
  setTitle: (title: string) => host().invoke('shell:set_title', { title }),
  listeningForQuit: () => host().invoke('shell:listening_for_quit'),
  /**
   * `unsent`: a mail that the user had sent could not leave, or what is being written could not be kept, and the
   * quit is called off.
   */
  readyToQuit: (quit: number, unsent: boolean) => host().invoke('shell:ready_to_quit', { quit, unsent }),
  onScheduledChanged: (handler: () => void) => listen('scheduled-changed', handler),
  onTelegramBot: (handler: (userName: string) => void) => listen('telegram-bot', handler),
  onDictationProgress: (handler: (progress: DownloadProgress) => void) => listen('dictation-progress', handler),
};
