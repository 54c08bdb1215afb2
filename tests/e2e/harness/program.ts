import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { until } from './wait';

export const repository = resolve(import.meta.dirname, '../../..');
const buildFolder = resolve(repository, process.env.PLIVET_BUILD ?? 'build');

/** A program of the build. PLIVET_BUILD=build/debug picks another tree. */
export const binary = (name: string) => resolve(buildFolder, 'bin', name);

export type Environment = Record<string, string>;

/** A running program, and all that it has written. */
export class Program {
  readonly lines: string[] = [];
  errors = '';
  /** Its exit code, or null if a signal ended it. */
  readonly exited: Promise<number | null>;
  readonly child: ChildProcessWithoutNullStreams;
  private readonly output;

  constructor(
    readonly name: string,
    args: string[],
    env: Environment,
  ) {
    // A group of its own, so that stopping it also stops what it started.
    this.child = spawn(name, args, { env, detached: true });
    this.output = createInterface(this.child.stdout);
    this.onLine((line) => this.lines.push(line));
    this.child.stderr.setEncoding('utf8').on('data', (text) => (this.errors += text));
    this.exited = new Promise((exited, failed) => this.child.on('exit', exited).on('error', failed));
  }

  get ended() {
    return this.child.exitCode !== null || this.child.signalCode !== null;
  }

  onLine(listener: (line: string) => void) {
    this.output.on('line', listener);
  }

  firstLine() {
    return until(`${this.name} to start`, () => this.lines[0]);
  }

  async stop(signal: NodeJS.Signals = 'SIGKILL') {
    try {
      process.kill(-this.child.pid!, signal);
    } catch {
      // It has ended already.
    }
    await this.exited;
  }
}
