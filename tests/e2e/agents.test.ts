import { copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { expect } from 'vitest';
import { Agent, App, binary, Drive, test, until } from './harness';
import { repository } from './harness/program';

test('an agent starts a copy that outlives the program it was made from', async ({ machine }) => {
  const config = join(machine.home, '.cursor/mcp.json');
  const entry = () => JSON.parse(readFileSync(config, 'utf8')).mcpServers.plivet;
  const drive = new Drive(machine);
  await drive.invoke('agent_connect', { id: 'cursor' });
  await drive.close();
  writeFileSync(config, '{}');

  // The shipped program, run from a download, puts the lost entry back when it starts.
  const download = join(machine.home, 'download/plivet');
  mkdirSync(dirname(download));
  copyFileSync(binary('plivet'), download);
  await machine.startDisplay();
  const desktop = machine.spawn(download);
  const { command } = await until('the entry', entry);
  await desktop.stop();
  rmSync(download);

  expect(command).toBe(join(machine.home, '.local/share/Plivet/agent/plivet'));
  expect(await machine.run('ldd', command)).not.toContain(repository);
  const agent = await Agent.start(machine, entry());
  expect(await agent.run('return plivet.listAccounts()')).toEqual([]);
  expect(await new Drive(machine).invoke('agent_test', { id: 'cursor' })).toBe(40);
});

test('the desktop and two agents write at once, lose nothing, and the page hears of it', async ({ machine }) => {
  // All three open the database while it is being made.
  const [{ page }, ...agents] = await Promise.all([App.open(machine), Agent.start(machine), Agent.start(machine)]);
  await page.evaluate(() => addEventListener('native:store-changed', () => (document.body.dataset.heard = 'yes')));

  const count = 60;
  const fromAgent = (agent: Agent, name: number) =>
    agent.run(`for (let n = 0; n < ${count}; n++) plivet.createFolder({ path: 'Commun / Agent ${name}-' + n })`);
  const fromDesktop = async () => {
    for (let n = 0; n < count; n++) await page.invoke('create_folder', { name: `Bureau ${n}` });
  };
  await Promise.all([fromDesktop(), ...agents.map(fromAgent)]);

  const counts = `SELECT sum(name LIKE 'Agent %'), sum(name LIKE 'Bureau %'), sum(name = 'Commun') FROM folders`;
  expect(await machine.sql(counts)).toBe(`${2 * count}|${count}|1`);
  expect(await machine.sql('PRAGMA integrity_check')).toBe('ok');
  await until('the event', () => page.evaluate(() => document.body.dataset.heard));
});
