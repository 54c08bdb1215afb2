import { spawnSync } from 'node:child_process';
import { once } from 'node:events';
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { join } from 'node:path';
import { toMime, type Letter } from './letter';
import { Program, repository } from './program';
import type { Services } from './services';
import { until } from './wait';

export const alice = 'alice@example.test';
export const bob = 'bob@example.test';

type Endpoints = Record<'imap' | 'imaps' | 'smtp' | 'smtps' | 'relay', number> & { folder: string };

/** A private Dovecot, for IMAP and for submission between Alice and Bob. */
export class MailServer {
  private readonly passwords: Record<string, string> = { [alice]: 'secret', [bob]: 'secret' };

  private constructor(
    private readonly program: Program,
    readonly endpoints: Endpoints,
  ) {}

  static async start() {
    const program = new Program(join(repository, 'tests/support/mailserver/serve.py'), [], { PATH: process.env.PATH! });
    return new MailServer(program, JSON.parse(await program.firstLine()));
  }

  /** The arguments of `add_account`. The account's id is its address. */
  signIn(user = alice) {
    const server = (port: number) => ({ host: '127.0.0.1', port, security: 'tls' });
    const servers = { imap: server(this.endpoints.imaps), smtp: server(this.endpoints.smtps) };
    return {
      account: { id: user, label: user, email: user, username: user, ...servers },
      password: this.passwords[user]!,
    };
  }

  /** Only before anyone has signed in: Dovecot is slow to notice a change. */
  setPassword(user: string, password: string) {
    this.passwords[user] = password;
    const lines = Object.entries(this.passwords).map(([name, word]) => `${name}:{PLAIN}${word}::::::\n`);
    writeFileSync(join(this.endpoints.folder, 'passwords'), lines.join(''));
  }

  /** Lets account discovery find this server from Alice's or Bob's address. */
  publishSettings(services: Services) {
    const server = (tag: string, type: string, port: number) =>
      `<${tag} type="${type}"><hostname>127.0.0.1</hostname><port>${port}</port><socketType>SSL</socketType>
       <username>%EMAILADDRESS%</username><authentication>password-cleartext</authentication></${tag}>`;
    services.on('/autoconfig.example.test/', {
      body: `<clientConfig><emailProvider id="example.test">${server('incomingServer', 'imap', this.endpoints.imaps)}
        ${server('outgoingServer', 'smtp', this.endpoints.smtps)}</emailProvider></clientConfig>`,
    });
  }

  /** Puts mails in a user's folders, in this order. Unless they say otherwise, they are from Bob. */
  deliver(letters: Letter[], user = alice) {
    const appends = letters.map((letter) => {
      const raw = toMime({ from: `Bob <${bob}>`, to: user, ...letter });
      return `APPEND "${letter.folder ?? 'INBOX'}" (${letter.seen ? '\\Seen' : ''}) {${raw.length}+}\r\n${raw}`;
    });
    return this.run(appends, user);
  }

  /** Runs IMAP commands as a user, and answers all that the server said. Throws unless they all succeed. */
  async run(commands: string[], user = alice) {
    const socket = connect(this.endpoints.imap, '127.0.0.1');
    let answers = '';
    socket.setEncoding('utf8').on('data', (said) => (answers += said));
    socket.write(`a LOGIN ${user} ${this.passwords[user]}\r\n`);
    // Dovecot drops a client that sends much before it is logged in.
    await until('the login', () => /^a /m.test(answers));
    for (const command of [...commands, 'LOGOUT']) socket.write(`a ${command}\r\n`, 'latin1');
    await once(socket, 'close');
    const refusal = /^a (NO|BAD) .*/m.exec(answers);
    if (refusal) throw new Error(refusal[0]);
    return answers;
  }

  /** Whether some client waits for new mail, as Dovecot's process titles tell. */
  isWatched() {
    const master = readFileSync(join(this.endpoints.folder, 'run/master.pid'), 'utf8').trim();
    return spawnSync('pgrep', ['--parent', master, '--full', 'IDLE']).status === 0;
  }

  /** The whole mails of a folder, as they lie on the server's disk. */
  stored(folder: string, user = alice) {
    const maildir = join(this.endpoints.folder, 'mail', user, folder === 'INBOX' ? '' : `.${folder}`);
    return ['cur', 'new']
      .map((name) => join(maildir, name))
      .filter(existsSync)
      .flatMap((path) => readdirSync(path).map((file) => readFileSync(join(path, file), 'utf8')));
  }

  async stop() {
    this.program.child.stdin.end();
    await this.program.exited;
  }
}
