import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { Program, repository } from './program';

export const alice = 'alice@example.test';
export const bob = 'bob@example.test';

type Endpoints = Record<'imap' | 'imaps' | 'smtp' | 'smtps' | 'relay', number> & { folder: string };

/** A private Dovecot, for IMAP and for submission between Alice and Bob. */
export class MailServer {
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
    return { account: { id: user, label: user, email: user, username: user, ...servers }, password: 'secret' };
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
