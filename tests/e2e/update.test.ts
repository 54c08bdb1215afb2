import { copyFileSync, readFileSync } from 'node:fs';
import { machine as processor } from 'node:os';
import { join } from 'node:path';
import { expect } from 'vitest';
import { binary, test, until, type Machine, type Services } from './harness';

// The "new version" is echo: started again with the same arguments, it prints them.
const newVersion = readFileSync('/bin/echo');

/** Publishes a signed package, and starts a copy of plivet-drive that looks for updates there. */
async function publish(machine: Machine, services: Services, packaging: string) {
  const read = (name: string) => readFileSync(join(machine.home, name));
  await machine.run('sh', '-ec', `${packaging}; minisign -G -W -p key.pub -s key; minisign -S -s key -m package`);
  const release = { url: 'https://maker.test/package', signature: read('package.minisig').toString('base64') };
  services.on('/latest.json', { body: { version: '99.0.0', platforms: { [`linux-${processor()}`]: release } } });
  services.on('/package', { body: read('package') });

  const executable = join(machine.home, 'installed');
  copyFileSync(binary('plivet-drive'), executable);
  const maker = {
    update_manifest_url: 'https://maker.test/latest.json',
    update_public_key: read('key.pub').toString('base64'),
  };
  const args = ['--services', services.url, '--maker', JSON.stringify(maker)];
  return { args, read, program: machine.spawn(executable, args) };
}

/** Asks the copy to download the package and install it. */
async function update(machine: Machine, services: Services, packaging: string) {
  const { args, read, program } = await publish(machine, services, packaging);
  program.child.stdin.write('{"id":1,"command":"download_update"}\n');
  await until('the download', () => program.lines.includes('{"id":1,"ok":"99.0.0"}'));
  program.child.stdin.end('{"id":2,"command":"install_update"}\n');
  expect(await program.exited).toBe(0);
  return { args, lastLine: () => program.lines.at(-1), installed: read('installed') };
}

test.for([
  ['an executable', 'cp /bin/echo package'],
  ['a zip archive', 'mkdir bin; cp /bin/echo bin/plivet; cp /bin/true bin/other; zip -qr - bin > package'],
])(
  'a signed update that is %s replaces the program and starts it again',
  async ([, packaging], { machine, services }) => {
    const { args, lastLine, installed } = await update(machine, services, packaging!);
    expect(installed.equals(newVersion)).toBe(true);
    await expect.poll(lastLine).toBe(args.join(' '));
  },
);

test('a signed package that is no program changes nothing', async ({ machine, services }) => {
  const { lastLine, installed } = await update(machine, services, 'echo MZ > package');
  await expect
    .poll(lastLine)
    .toBe(
      '{"id":2,"error":"Mise à jour automatique impossible pour l\'instant (le paquet ne contient pas de Plivet pour cet ordinateur)."}',
    );
  expect(installed.equals(readFileSync(binary('plivet-drive')))).toBe(true);
});

test('a download called off keeps nothing, and the next one fetches the package afresh', async ({
  machine,
  services,
}) => {
  const { read, program } = await publish(machine, services, 'cp /bin/echo package');
  const packageRequests = () => services.requests.filter(({ target }) => target.includes('/package'));
  let letGo = () => {};
  const held = new Promise<void>((go) => (letGo = go));
  services.on('/package', async () => {
    if (packageRequests().length === 1) await held;
    return { body: read('package') };
  });
  const answer = (id: number) =>
    until(`answer ${id}`, () => program.lines.find((line) => line.startsWith(`{"id":${id},`)));
  const calledOff = (id: number) => `{"id":${id},"error":"téléchargement de la mise à jour annulé"}`;

  // Called off at once, maybe before its thread has begun.
  program.child.stdin.write('{"id":1,"command":"download_update"}\n{"id":2,"command":"cancel_update_download"}\n');
  expect(await answer(1)).toBe(calledOff(1));

  program.child.stdin.write('{"id":3,"command":"download_update"}\n');
  await until('the download', () => packageRequests().length === 1);
  program.child.stdin.write('{"id":4,"command":"cancel_update_download"}\n');
  expect(await answer(3)).toBe(calledOff(3));
  program.child.stdin.write('{"id":5,"command":"install_update"}\n');
  expect(await answer(5)).toBe('{"id":5,"error":"aucune mise à jour prête : vérifie d\'abord les mises à jour"}');

  program.child.stdin.end('{"id":6,"command":"download_update"}\n');
  expect(await answer(6)).toBe('{"id":6,"ok":"99.0.0"}');
  expect(packageRequests()).toHaveLength(2);
  letGo();
});
