import type { Machine } from './machine';
import { alice, type MailServer } from './mail';
import { ScriptedModel } from './model';
import { toArguments, type Options } from './options';
import { binary, type Program } from './program';

interface Line {
  id?: number;
  ok?: unknown;
  error?: string;
  event?: string;
  payload?: unknown;
  notification?: { title: string; body: string; buttons: string[] };
  open?: string;
}

/** Plivet's commands without a window, through plivet-drive. */
export class Drive {
  readonly program: Program;
  private readonly lines: Line[] = [];
  private readonly waiting = new Map<number, (line: Line) => void>();
  private lastId = 0;

  /** `under` is a command that starts it, such as a sandbox. */
  constructor(machine: Machine, options: Options & { background?: boolean; under?: string[] } = {}) {
    const args = [...toArguments(options), ...(options.background ? ['--background'] : [])];
    const [name, ...rest] = [...(options.under ?? []), binary('plivet-drive'), ...args];
    this.program = machine.spawn(name!, rest);
    this.program.onLine((text) => {
      const line: Line = JSON.parse(text);
      if (line.id === undefined) this.lines.push(line);
      else this.waiting.get(line.id)?.(line);
    });
  }

  /** With Alice's account and the scripted model's key. */
  static async signedIn(machine: Machine, mail: MailServer, options: Options = {}) {
    const drive = new Drive(machine, options);
    await drive.invoke('add_account', mail.signIn());
    await drive.invoke('save_api_key', ScriptedModel.key);
    return drive;
  }

  /** Rejects with an Error that holds the command's sentence. */
  async invoke<T = unknown>(command: string, args: object = {}): Promise<T> {
    const id = ++this.lastId;
    const answer = new Promise<Line>((answered) => this.waiting.set(id, answered));
    this.program.child.stdin.write(JSON.stringify({ id, command, args }) + '\n');
    const ended = this.program.exited.then((code): Line => ({ error: `plivet-drive ended with code ${code}` }));
    const { ok, error } = await Promise.race([answer, ended]);
    if (error !== undefined) throw new Error(error);
    return ok as T;
  }

  /** Fetches Alice's inbox and has the scripted model sort it. */
  sortInbox() {
    const { providerId } = ScriptedModel.key;
    return this.invoke('sync_account', { accountId: alice, providerId, limit: 50, force: false });
  }

  /** The payload of each such event so far. */
  events(name: string) {
    return this.lines.filter((line) => line.event === name).map((line) => line.payload);
  }

  notifications() {
    return this.lines.flatMap((line) => line.notification ?? []);
  }

  opened() {
    return this.lines.flatMap((line) => line.open ?? []);
  }

  /** Ends its input and answers its exit code. */
  close() {
    this.program.child.stdin.end();
    return this.program.exited;
  }
}
