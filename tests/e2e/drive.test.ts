import { expect } from 'vitest';
import { binary, Drive, test, until } from './harness';

test('plivet-drive answers every line, well formed or not, before it ends', async ({ machine, services }) => {
  services.on('/maker.test/latest.json', { body: { version: 'v99' } });
  const maker = JSON.stringify({ update_manifest_url: 'https://maker.test/latest.json' });
  const drive = machine.spawn(binary('plivet-drive'), ['--services', services.url, '--maker', maker]);
  drive.child.stdin.end('nonsense\n{"id":1,"command":"nope","args":{}}\n\n{"id":2,"command":"check_update","args":{}}');

  expect(await drive.exited).toBe(0);
  await expect
    .poll(() => drive.lines.map((line) => JSON.parse(line)))
    .toEqual([
      { id: null, error: expect.any(String) },
      { id: 1, error: 'Command nope not found' },
      { id: 2, ok: expect.objectContaining({ latest: '99', available: true }) },
    ]);
});

test('with --background it announces outside changes, and still ends', async ({ machine }) => {
  const drive = new Drive(machine, { background: true });
  await expect(drive.invoke('install_update')).rejects.toThrow('aucune mise à jour prête');
  await until('the event', async () => {
    await machine.sql(`INSERT OR REPLACE INTO settings VALUES ('test', random())`);
    return drive.events('store-changed').length;
  });
  expect(await drive.close()).toBe(0);
});
