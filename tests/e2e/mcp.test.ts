import { readFileSync } from 'node:fs';
import { connect, createServer, type AddressInfo, type Socket } from 'node:net';
import { join } from 'node:path';
import { expect, onTestFinished } from 'vitest';
import { Agent, alice, binary, bob, Drive, test, until, type Machine, type MailServer } from './harness';

const account = { account_id: alice };
const invoice = { ...account, uid: 1 };
const question = { ...account, uid: 2 };
const inbox = { ...account, folder: 'INBOX' };

/** An agent on Alice's fetched inbox, and the application in which she allows things. */
async function signedIn(machine: Machine, mail: MailServer) {
  await mail.deliver([
    {
      subject: 'Facture Proximus',
      from: 'Proximus <factures@proximus.test>',
      date: new Date('2026-02-03T10:00:00Z'),
      files: { 'février.pdf': '42 €' },
    },
    { subject: 'Déjeuner jeudi ?', text: 'Es-tu libre à midi ?' },
  ]);
  const app = new Drive(machine);
  await app.invoke('add_account', mail.signIn());
  const agent = await Agent.start(machine);
  await agent.call('sync', { use_ai: false });
  return { app, agent };
}

async function readMail(agent: Agent) {
  expect(await agent.json('list_accounts')).toMatchObject([account]);
  expect(Object.values((await agent.json('inbox_overview')).counts)).toHaveLength(4);
  expect(await agent.json('list_messages')).toMatchObject({ total: 2 });
  expect(await agent.json('search_messages', { query: 'DEJEUNER midi' })).toMatchObject({ items: [question] });
  expect(await agent.call('get_message', question)).toContain('Es-tu libre à midi ?');

  expect(await agent.json('search_server', { ...account, query: 'proximus' })).toMatchObject({ items: [invoice] });
  expect(await agent.json('list_server_messages', inbox)).toMatchObject({ total: 2 });
  const { attachments } = await agent.json('read_server_message', { ...inbox, uid: 1 });
  const saved = await agent.call('save_attachment', { ...inbox, uid: 1, part: attachments[0].part });
  expect(readFileSync(saved.slice(saved.indexOf('/')), 'utf8')).toBe('42 €');
  expect(await agent.call('audit_mailbox', account)).toContain("Rien n'a été modifié");
}

async function sortMail(agent: Agent) {
  const inFolder = async (folder: string) => (await agent.json('list_messages', { folder })).items;

  await agent.call('create_folder', { path: 'Maison / Télécom' });
  await agent.call('move_message', { ...invoice, folder: 'Maison / Télécom' });
  await agent.call('rename_folder', { folder: 'Maison / Télécom', name: 'Internet' });
  await agent.call('move_folder_contents', { from: 'Maison / Internet', to: 'Maison' });
  await agent.call('remove_folder', { folder: 'Maison / Internet' });
  expect(await agent.call('list_folders')).not.toContain('Internet');
  expect(await inFolder('Maison')).toMatchObject([invoice]);

  await agent.call('create_rule', { name: 'Bob', conditions: [{ type: 'from_address', value: bob }], folder: 'Amis' });
  const id = /\(id (\w+)/.exec(await agent.call('list_rules'))![1];
  await agent.call('update_rule', { id, bucket: 'check' });
  expect(await inFolder('Amis')).toMatchObject([{ ...question, bucket: 'check' }]);
  await agent.call('remove_rule', { id });
  expect(await inFolder('Amis')).toEqual([]);

  await agent.call('mark_handled', invoice);
  expect(await agent.json('get_message', invoice)).toMatchObject({ bucket: 'filed' });
}

async function writeMail(agent: Agent, app: Drive, mail: MailServer) {
  const letter = { ...account, to: [bob], subject: 'Bonjour', body: 'Salut' };
  await agent.call('write_email', { ...letter, mode: 'draft' });
  expect(mail.stored('Drafts')).toHaveLength(1);
  await agent.call('discard_draft', { ...account, uid: 1 });
  expect([mail.stored('Drafts').length, mail.stored('Trash').length]).toEqual([0, 1]);

  const reply = { ...question, body: 'Avec plaisir' };
  await agent.call('draft_reply', reply);
  expect(await app.invoke('list_reply_drafts')).toMatchObject([{ body: reply.body }]);

  const approved = { ...reply, user_approved: true };
  await expect(agent.call('send_reply', approved)).rejects.toThrow('désactivé');
  await expect(agent.run(`plivet.sendReply(${JSON.stringify(approved)})`)).rejects.toThrow('désactivé');
  await app.invoke('agents_allow_send', { allow: true });
  await expect(agent.call('send_reply', reply)).rejects.toThrow('user_approved');
  await agent.call('send_reply', approved);
  expect(mail.stored('INBOX', bob)).toEqual([expect.stringContaining('Avec plaisir')]);

  await agent.call('write_email', { ...letter, mode: 'send', in_minutes: 60, user_approved: true });
  await agent.call('cancel_scheduled', { id: Number(/id (\d+)/.exec(await agent.call('list_scheduled'))![1]) });
  expect(await app.invoke('list_scheduled')).toEqual([]);
}

async function tidyServer(agent: Agent, mail: MailServer) {
  const approved = { ...account, user_approved: true };
  await agent.call('mark_read', { ...inbox, uids: [1] });
  await agent.call('create_server_folder', { ...account, name: 'Factures' });
  await agent.call('move_server_messages', { ...approved, from: 'INBOX', to: 'Factures', uids: [1] });
  await agent.call('rename_server_folder', { ...account, folder: 'Factures', name: 'Comptes' });
  expect(await agent.json('list_server_messages', { ...account, folder: 'Comptes' })).toMatchObject({
    items: [{ subject: 'Facture Proximus', seen: true }],
  });
  await agent.call('move_server_folder_contents', { ...approved, from: 'Comptes', to: 'trash' });
  await agent.call('remove_server_folder', { ...account, folder: 'Comptes' });
  expect(await agent.call('list_server_folders', { ...account, refresh: true })).not.toContain('Comptes');
  expect(mail.stored('Trash').join()).toContain('Facture Proximus');
}

async function changeSettings(agent: Agent) {
  await agent.call('update_settings', { style: 'Tutoie tout le monde' });
  expect(await agent.call('get_settings')).toContain('Tutoie tout le monde');
  const { prompts } = await agent.client.listPrompts();
  const { messages } = await agent.client.getPrompt({ name: prompts[0]!.name });
  expect(messages).toMatchObject([{ content: { text: await agent.call('setup_guide') } }]);
}

test('the official client finds 40 tools, and each does its work', async ({ machine, mail }) => {
  const { app, agent } = await signedIn(machine, mail);
  const { tools } = await agent.client.listTools();
  expect(tools).toHaveLength(40);

  await readMail(agent);
  await sortMail(agent);
  await writeMail(agent, app, mail);
  await tidyServer(agent, mail);
  await changeSettings(agent);
  const methods = [...(await agent.call('code_api')).matchAll(/^ {2}(\w+)\(args/gm)].map(([, name]) => name);
  expect(methods).toHaveLength(38);
  expect(await agent.run(`return plivet.${methods[0]}()`)).toMatchObject([account]);

  expect(agent.used).toEqual(new Set(tools.map(({ name }) => name)));
});

test('the examples of the guide and of the skill run as they stand', async ({ machine, mail }) => {
  const { agent } = await signedIn(machine, mail);
  await agent.call('move_message', { ...question, bucket: 'check' });
  const skill = join(machine.home, '.claude/skills/plivet/SKILL.md');
  expect(await machine.run(binary('plivet'), 'any', '--install-skill')).toContain(`\n  Claude : ${skill}\n`);

  const values = [];
  const documents = (await agent.call('code_api')) + readFileSync(skill, 'utf8');
  for (const [, program] of documents.matchAll(/```js\n([^]*?)```/g)) values.push(await agent.run(program!));
  const senders = expect.arrayContaining([[bob, 1]]);
  expect(values).toMatchObject([
    senders,
    { rangés: 1, objets: ['Facture Proximus'] },
    { counts: {} },
    senders,
    [{ date: '2026-02-03', subject: 'Facture Proximus', attachments: ['février.pdf'] }],
  ]);
});

test('the request after a runaway program is served', async ({ machine }) => {
  const agent = await Agent.start(machine);
  const runaways = {
    'for (const all = []; ; ) all.push({})': 'out of memory',
    'const more = () => [1, 2].map(() => Promise.resolve().then(more)); await Promise.all(more()); for (;;) await 1':
      'out of memory',
    'const f = () => f(); f()': 'stack overflow',
    'for (;;) plivet.listAccounts()': "trop d'appels",
  };
  for (const [program, error] of Object.entries(runaways)) {
    await expect(agent.run(program)).rejects.toThrow(error);
    expect(await agent.run('return 6 * 7')).toBe(42);
  }
});

test('--mcp wins over --install-skill, ends with its input, and says when it has no database', async ({ machine }) => {
  const server = machine.spawn(binary('plivet'), ['--install-skill', '--mcp']);
  server.child.stdin.end('{"id":7,"method":"ping"}');
  expect(await server.firstLine()).toBe('{"id":7,"jsonrpc":"2.0","result":{}}');
  expect(await server.exited).toBe(0);

  const nowhere = { APPDATA: machine.database, USERPROFILE: machine.database };
  const failures = { '--mcp': '[plivet-mcp] base inaccessible : ', '--install-skill': 'impossible : Claude : ' };
  for (const [mode, sentence] of Object.entries(failures)) {
    const program = machine.spawn(binary('plivet'), [mode], nowhere);
    expect(await program.exited).toBe(1);
    await expect.poll(() => program.errors).toContain(sentence);
    expect(program.lines).toEqual([]);
  }
});

test.for([
  ['that never reads its answers ends within seconds', false],
  ['that reads them gets each one whole', true],
] as const)('asked by a signal to end, a server whose client stops reading %s', async ([, reads], { machine }) => {
  const server = machine.spawn(binary('plivet'), ['--mcp']);
  // Far more answers than the pipe holds: the server waits on its client, and leaves the rest of its input.
  server.child.stdin.on('error', () => {}).write('{"id":1,"method":"ping"}\n'.repeat(100_000));
  await server.firstLine();
  server.child.stdout.pause();
  let backlog = 0;
  await until('the server to wait on its client', () => {
    const before = backlog;
    backlog = server.child.stdin.writableLength;
    return backlog > 0 && backlog === before;
  });
  server.child.kill('SIGTERM');
  if (reads) server.child.stdout.resume();

  await until('the server to end', () => server.ended, 20_000);
  expect(server.child.exitCode).toBe(0);
  if (reads) {
    await until('the answers to be read', () => server.child.stdout.closed);
    expect(server.lines).not.toEqual([]);
    for (const line of server.lines) expect(JSON.parse(line)).toMatchObject({ id: 1, result: {} });
  }
});

/** Leads to a server. Once it holds, new connections wait until it lets them through. */
async function gateTo(port: number) {
  let held: Socket[] | undefined;
  const through = (client: Socket) => {
    const upstream = connect({ port, host: '127.0.0.1' });
    client.pipe(upstream).pipe(client);
    client.on('error', () => upstream.destroy());
    upstream.on('error', () => client.destroy());
  };
  const server = createServer((client) => (held ? held.push(client) : through(client)));
  await new Promise<void>((listening) => server.listen(0, '127.0.0.1', listening));
  onTestFinished(() => void server.close());
  return {
    port: (server.address() as AddressInfo).port,
    hold: () => void (held = []),
    waiting: () => held?.length,
    release: () => {
      held?.forEach(through);
      held = undefined;
    },
  };
}

test.for([
  ['once, it lets the mail that it is sending leave, answers and ends', [], ['SIGTERM'], 0, 1],
  // Two of a kind sent at once would make one.
  ['twice, it ends at once', [], ['SIGINT', 'SIGTERM'], null, 0],
  [
    'after a hangup that it was started to ignore, it hears the next as the first',
    ['nohup'],
    ['SIGHUP', 'SIGTERM'],
    0,
    1,
  ],
] as const)('asked by a signal to end %s', async ([, under, signals, code, sent], { machine, mail }) => {
  const smtp = await gateTo(mail.endpoints.smtps);
  const { account, password } = mail.signIn();
  const app = new Drive(machine);
  await app.invoke('add_account', { account: { ...account, smtp: { ...account.smtp, port: smtp.port } }, password });
  await app.invoke('agents_allow_send', { allow: true });

  const [command, ...args] = [...under, binary('plivet'), '--mcp'];
  const server = machine.spawn(command!, args);
  const letter = { account_id: alice, to: [bob], subject: 'Devis', body: 'Bonjour', mode: 'send', user_approved: true };
  const call = { name: 'plivet_write_email', arguments: letter };
  smtp.hold();
  // The ping, read with the call, is not served once the end is asked.
  server.child.stdin.write(
    `${JSON.stringify({ id: 1, method: 'tools/call', params: call })}\n{"id":2,"method":"ping"}\n`,
  );
  await until('the mail to be on its way', smtp.waiting);
  for (const signal of signals) server.child.kill(signal);
  smtp.release();

  expect(await server.exited).toBe(code);
  expect(server.lines.map((line) => JSON.parse(line).result.content[0].text)).toEqual(
    sent ? [expect.stringContaining('Mail envoyé à')] : [],
  );
  expect([mail.stored('INBOX', bob).length, mail.stored('Sent').length]).toEqual([sent, sent]);
});
