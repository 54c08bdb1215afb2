// Kills Plivet or cuts its connections at random points of its work. PLIVET_ROUNDS says how many times for each kind
// of work, and PLIVET_SEED picks other points.

import { createHash } from 'node:crypto';
import { setTimeout } from 'node:timers/promises';
import { expect, onTestFinished } from 'vitest';
import { alice, bob, Drive, Relay, ScriptedModel, test, until } from './harness';
import type { Machine, MailServer, Services } from './harness';

const rounds = Number(process.env.PLIVET_ROUNDS ?? 4);
const seed = process.env.PLIVET_SEED ?? '1';

interface Row {
  uid: number;
  email: { subject: string; message_id: string };
}

const subjectsOf = (mails: string[]) => mails.map((raw) => /^Subject: (.*)$/m.exec(raw)![1]!).sort();

/** Plivet with an account whose connections go through a relay. */
class Rig {
  drive!: Drive;
  readonly relay = new Relay();
  private readonly delivered: string[] = [];
  private draws = 0;

  constructor(
    readonly machine: Machine,
    readonly mail: MailServer,
    private readonly services: Services,
  ) {}

  async signIn() {
    const { account, password } = this.mail.signIn();
    for (const server of [account.imap, account.smtp]) server.port = await this.relay.to(server.port);
    await this.restart();
    await this.drive.invoke('add_account', { account, password });
    await this.drive.invoke('save_api_key', ScriptedModel.key);
    // Else the packets of the background check would draw the faults away from the work under test.
    const { settings } = await this.drive.invoke<{ settings: object }>('assistant_status');
    await this.drive.invoke('save_assistant_settings', { settings: { ...settings, auto_check_minutes: 0 } });
  }

  async restart(background = false) {
    await this.drive?.program.stop();
    this.drive = new Drive(this.machine, { services: this.services, background });
  }

  /** From 0 to one less than the limit. */
  random(limit: number) {
    return createHash('sha256').update(`${seed}/${this.draws++}`).digest().readUInt32BE() % limit;
  }

  async deliver(count: number) {
    const subjects = Array.from({ length: count }, (_, index) => `Mail ${this.delivered.length + index}`);
    this.delivered.push(...subjects);
    await this.mail.deliver(subjects.map((subject) => ({ subject })));
  }

  sync() {
    const { providerId } = ScriptedModel.key;
    return this.drive.invoke('sync_account', { accountId: alice, providerId, limit: 500, force: false });
  }

  inbox() {
    return this.drive.invoke<Row[]>('cached_server_folder', { accountId: alice, path: 'INBOX', limit: 100_000 });
  }

  /** Some mails of the inbox, the oldest always among them. */
  async pick() {
    await this.deliver(6);
    await this.sync();
    const rows = (await this.inbox()).sort((a, b) => a.uid - b.uid);
    return rows.filter((_, index) => index === 0 || this.random(2));
  }

  trash(rows: Row[]) {
    return this.drive.invoke('trash_messages', { accountId: alice, uids: rows.map((row) => row.uid) });
  }

  /** The server has each mail once, and a sync makes the list agree with it. */
  async expectEveryMail() {
    // Polled, because the server may still be carrying out the last command of a connection that is gone.
    await until('every mail to be in its place', async () => {
      expect(await this.sync()).toMatchObject({ errors: [] });
      const inbox = this.mail.stored('INBOX');
      expect(subjectsOf([...inbox, ...this.mail.stored('Trash')])).toEqual(this.delivered.toSorted());
      expect((await this.inbox()).map((row) => row.email.subject).sort()).toEqual(subjectsOf(inbox));
      return true;
    });
  }
}

/** Prepares one round. `run` is what gets interrupted, and `check` runs afterwards. */
type Work = (rig: Rig, round: number) => Promise<{ run: () => Promise<unknown>; check: () => Promise<void> }>;

const sync: Work = async (rig) => {
  // The last round's mail is moved away, so that every round is the same amount of work.
  await rig.mail.run(['SELECT INBOX', 'UID MOVE 1:* Trash']);
  await rig.deliver(55);
  return { run: () => rig.sync(), check: () => rig.expectEveryMail() };
};

const move: Work = async (rig) => {
  const rows = await rig.pick();
  return { run: () => rig.trash(rows), check: () => rig.expectEveryMail() };
};

const undo: Work = async (rig) => {
  const rows = await rig.pick();
  // What the user chose for a mail must come back with it.
  const chosen = rows.map(({ uid }) => `('${alice}', 'INBOX', ${uid}, 'answer')`).join(', ');
  await rig.machine.sql(`INSERT OR REPLACE INTO user_choices (account_id, folder, uid, bucket) VALUES ${chosen}`);
  await rig.trash(rows);
  const mails = rows.map(({ uid, email }) => ({ uid, message_id: email.message_id }));
  const subjects = new Set(rows.map(({ email }) => email.subject));

  async function check() {
    await rig.expectEveryMail();
    // The next start finishes an undo that was cut off.
    await rig.restart(true);
    const pending = `SELECT count(*) FROM settings WHERE key = 'undo.pending.${alice}' AND value != '[]'`;
    await until('the undo to be finished', async () => (await rig.machine.sql(pending)) === '0');
    const withChoice = await rig.machine.sql(`
        SELECT json_extract(email, '$.subject') FROM messages JOIN user_choices USING (account_id, folder, uid)
        WHERE folder = 'INBOX'`);
    const back = subjectsOf(rig.mail.stored('INBOX')).filter((subject) => subjects.has(subject));
    expect(
      withChoice
        .split('\n')
        .filter((subject) => subjects.has(subject))
        .sort(),
    ).toEqual(back);
    await rig.restart();
  }
  return { run: () => rig.drive.invoke('undo_move', { accountId: alice, folder: 'Trash', mails }), check };
};

const scheduledSend: Work = async (rig, round) => {
  const subject = `Devis ${round}`;
  const mail = { account_id: alice, to: bob, subject, body: 'Bonjour' };
  await rig.restart();
  await rig.drive.invoke('schedule_mail', { mail, sendAt: new Date().toISOString() });

  async function run() {
    await rig.restart(true);
    const waiting = 'SELECT count(*) FROM scheduled_sends WHERE error IS NULL OR claimed_at IS NOT NULL';
    await until('the worker', async () => rig.drive.program.ended || (await rig.machine.sql(waiting)) === '0');
  }

  async function check() {
    await run();
    const [left] = await rig.drive.invoke<{ id: number; error: string }[]>('list_scheduled');
    if (left?.error.includes('peut-être parti')) {
      // It stays in the list for the user to decide, and the worker must have no attempt left for it.
      expect(await rig.machine.sql('SELECT attempts FROM scheduled_sends')).toBe('5');
      await rig.drive.invoke('cancel_scheduled', { id: left.id });
    } else {
      // As the worker would, five minutes later.
      if (left) await rig.drive.invoke('send_scheduled_now', { id: left.id });
      expect(subjectsOf(rig.mail.stored('INBOX', bob))).toContain(subject);
    }
    const received = subjectsOf(rig.mail.stored('INBOX', bob));
    expect(received).toEqual([...new Set(received)]);
  }
  return { run, check };
};

/** Answers how many packets the work takes when it is left alone. */
async function rehearse(rig: Rig, work: Work) {
  const { run, check } = await work(rig, 0);
  let packets = 0;
  rig.relay.onPacket = () => ++packets;
  await run();
  rig.relay.onPacket = () => {};
  await check();
  return packets;
}

/** Answers false if the work ended before this packet. */
async function interrupt(rig: Rig, run: () => Promise<unknown>, packet: number, fault: 'kill' | 'cut') {
  // A kill comes a little after its packet, so that it also lands in the work that the packet starts.
  const delay = rig.random(8);
  let struck: Promise<void> | undefined;
  rig.relay.onPacket = () => {
    if (packet-- !== 0) return;
    struck =
      fault === 'cut' ? Promise.resolve(rig.relay.cut()) : setTimeout(delay).then(() => rig.drive.program.stop());
  };
  await run().catch((error) => {
    if (!struck) throw error;
  });
  rig.relay.onPacket = () => {};
  await struck;
  if (rig.drive.program.ended) {
    expect(fault).toBe('kill');
    await rig.restart();
  }
  return struck !== undefined;
}

for (const [name, work] of Object.entries({
  'a sync': sync,
  'a move': move,
  'an undo': undo,
  'a send': scheduledSend,
})) {
  const timeout = 120_000 + rounds * 30_000;
  test(
    `${name} that is interrupted loses and repeats nothing`,
    { timeout },
    async ({ machine, mail, services, model }) => {
      model.sorts([{ subject: '', category: 'personal' }]);
      model.answers('label', { results: [] });
      const rig = new Rig(machine, mail, services);
      onTestFinished(() => rig.relay.stop());
      await rig.signIn();

      let packets = await rehearse(rig, work);
      for (let round = 1, done = 0; done < rounds; ++round) {
        const { run, check } = await work(rig, round);
        const packet = rig.random(packets);
        // The network groups bytes as it likes: a round that took fewer packets does not count.
        if (await interrupt(rig, run, packet, done % 2 ? 'cut' : 'kill')) ++done;
        else packets = Math.max(packet, packets - 1);
        await check();
        expect(await machine.sql('PRAGMA integrity_check')).toBe('ok');
      }
    },
  );
}
