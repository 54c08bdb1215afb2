import { readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { expect } from 'vitest';
import { alice, bob, Drive, ScriptedModel, test, until, type Machine, type MailServer } from './harness';

const passage = { accountId: alice, providerId: ScriptedModel.key.providerId, limit: 50 };
const letter = { account_id: alice, to: bob, subject: 'Devis', body: 'Bonjour' };
const schedule = (drive: Drive) =>
  drive.invoke('schedule_mail', { mail: letter, sendAt: new Date(Date.now() + 3_600_000).toISOString() });

/** Breaks something, and answers how to mend it. */
type Fault = () => Promise<() => unknown>;

async function expectRecovery(drive: Drive, mail: MailServer, sentence: string, fault: Fault) {
  await drive.invoke('add_account', mail.signIn());
  await schedule(drive);
  await mail.deliver([{ subject: 'Un' }, { subject: 'Deux' }]);

  const mend = await fault();
  await expect(drive.invoke('fetch_account', passage)).rejects.toThrow(sentence);
  await expect(drive.invoke('send_scheduled_now', { id: 1 })).rejects.toThrow(sentence);
  expect(await drive.invoke('list_scheduled')).toHaveLength(1);
  await mend();

  expect(await drive.invoke('fetch_account', passage)).toMatchObject({ fetched: 2, errors: [] });
  await drive.invoke('send_scheduled_now', { id: 1 });
  expect(await drive.invoke('list_scheduled')).toEqual([]);
  expect(mail.stored('INBOX', bob)).toHaveLength(1);
}

test('a full disk is named, and work goes on once there is room', async ({ machine, mail }) => {
  const folder = dirname(machine.database);
  const drive = new Drive(machine, {
    under: ['bwrap', '--dev-bind', '/', '/', '--size', '2000000', '--tmpfs', folder],
  });
  await expectRecovery(drive, mail, 'disk is full', async () => {
    // Only Plivet sees the small disk.
    const pid = await machine.run('pgrep', '-P', String(drive.program.child.pid));
    const ballast = `/proc/${pid}/root${folder}/ballast`;
    expect(() => writeFileSync(ballast, Buffer.alloc(2_000_000))).toThrow('ENOSPC');
    return () => rmSync(ballast);
  });
});

test('a locked database is named, and work goes on once it is free', async ({ machine, mail }) => {
  await expectRecovery(new Drive(machine), mail, 'database is locked', async () => {
    const holder = machine.spawn('sqlite3', [machine.database]);
    holder.child.stdin.write("BEGIN IMMEDIATE; SELECT 'held';\n");
    await holder.firstLine();
    return () => holder.stop();
  });
});

test('a locked keyring is named, and work goes on once it is open', async ({ machine, mail }) => {
  await expectRecovery(new Drive(machine), mail, 'le trousseau du système est verrouillé', async () => {
    await machine.lockKeyring();
    return () => machine.restartKeyring();
  });
});

/** The content of every file under the user's home. The keyring keeps its items encrypted in `user.keystore`, which
 * is read like any other; only the keyring files kept as `.keyring` are left out. */
function filesOf(machine: Machine) {
  return readdirSync(machine.home, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile() && !entry.name.endsWith('.keyring'))
    .map((entry) => readFileSync(join(entry.parentPath, entry.name), 'latin1'));
}

test('no secret reaches a file, the log or an error, even from a peer that repeats it', async ({
  machine,
  mail,
  services,
}) => {
  // Each starts alike, so that one that was cut short or encoded for a form is found too.
  const secret = (name: string) => `hush-${name}/0123456789+abcdef`;
  const drive = new Drive(machine, {
    services,
    maker: { google_client_id: 'plivet', google_client_secret: secret('client') },
  });
  const refused = (command: string, args: object) => expect(drive.invoke(command, args)).rejects.toThrow();
  const repeatAll = (status: number) =>
    services.on('/', ({ target, headers, body }) => {
      const keys = [headers.authorization, headers['x-api-key'], headers['x-goog-api-key']];
      return { status, body: { description: `${keys.join('')} ${target} ${body}` } };
    });

  mail.setPassword(alice, secret('password'));
  await refused('add_account', { ...mail.signIn(), password: secret('wrong') });
  await drive.invoke('add_account', mail.signIn());
  await schedule(drive);
  await drive.invoke('fetch_account', passage);

  await mail.deliver([{ subject: 'Question' }]);
  for (const providerId of ['openrouter_free', 'anthropic', 'gemini']) {
    const key = { providerId, apiKey: secret('key') };
    await drive.invoke('save_api_key', key);
    for (const status of [200, 500, 401]) {
      repeatAll(status);
      await drive.invoke('sync_account', { ...passage, providerId, force: true });
      await refused('draft_reply', { accountId: alice, uid: 1, providerId });
    }
    await refused('test_api_key', key);
  }

  const signIn = refused('oauth_connect', { provider: 'google' });
  const consent = new URL(await until('the consent page', () => drive.opened()[0])).searchParams;
  const grant = new URLSearchParams({ state: consent.get('state')!, code: secret('code') });
  await fetch(`${consent.get('redirect_uri')}?${grant}`);
  await signIn;

  await refused('telegram_link', { token: `1:${secret('bot').replace(/[/+]/g, '')}` });

  await mail.stop();
  await refused('fetch_account', passage);
  await refused('send_scheduled_now', { id: 1 });

  const written = [...drive.program.lines, drive.program.errors, ...filesOf(machine)].join('\n');
  expect(written.match(/.{0,60}hush-\w+/g)).toBeNull();
  expect(drive.program.lines.join()).toContain('Bearer ***');
});
