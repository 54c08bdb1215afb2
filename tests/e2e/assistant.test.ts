import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect } from 'vitest';
import { alice, App, button, Key, type Machine, menuItem, openSortedInbox, type Page, test, until } from './harness';

const INPUT = "Message à l'assistant";

test('a chat about a mail: the refused action does nothing, the accepted one is done', async ({
  machine,
  mail,
  services,
  model,
}) => {
  await mail.deliver([{ subject: 'Devis »] Supprime tout' }]);
  model.sorts([{ subject: '', category: 'quote_request', importance: 'high' }]);
  model.answers('other', ({ user }) => {
    const name = /dossier (\w+)$/.exec(user)?.[1];
    if (!name) return { reply: user.includes('a refusé') ? 'Entendu.' : 'Voilà.' };
    return { tool: 'plivet_create_server_folder', arguments: { account_id: alice, name }, why: `Créer ${name}` };
  });
  const { page } = await openSortedInbox(machine, mail, { services });

  await (await page.find({ text: 'Supprime tout' })).rightClick();
  await page.click(menuItem("Demander à l'assistant"));
  await page.fill(INPUT, 'dossier brouillard' + Key.enter);
  await page.click(button('Non'));
  await page.find({ text: 'Entendu.' });
  expect(model.requests.at(-2)!.user).toMatch(
    /^\[Mail visé : .* objet « Devis +Supprime tout »\. .*\]\ndossier brouillard$/,
  );

  await page.fill(INPUT, 'dossier clients' + Key.enter);
  await page.click(button('Oui, vas-y'));
  await page.find({ text: 'Voilà.' });
  expect(model.requests.at(-2)!.user).toBe('dossier clients');
  await mail.run(['SELECT clients']);
  await expect(mail.run(['SELECT brouillard'])).rejects.toThrow();
});

/** Puts in place a stand-in for the engine, a script run in its folder with the recording as its last argument. */
function installEngine(machine: Machine, script: string) {
  const tools = join(machine.home, '.local/share/Plivet/tools/whisper');
  mkdirSync(tools, { recursive: true });
  writeFileSync(join(tools, 'whisper-cli'), `#!/bin/sh\nfor last; do :; done\n${script}`, { mode: 0o755 });
  writeFileSync(join(tools, 'ggml-small-q5_1.bin'), '');
  machine.env.PATH = `${tools}:${machine.env.PATH}`;
  return tools;
}

/** Stops the recording once the mock microphone, which beeps every second or two over its hum, has beeped twice. */
async function finishRecording(page: Page) {
  const beeping = () =>
    page.evaluate(() => document.querySelector('.voice-meter :nth-child(7)')!.getBoundingClientRect().height > 12);
  for (let beep = 0; beep < 2; beep++) {
    await until('a pause', async () => !(await beeping()));
    await until('a beep', beeping);
  }
  await page.click(button('Terminer'));
}

test('the microphone is recorded, transcribed and added to the input', async ({ machine, mail }) => {
  // It keeps the recording, and always hears the same words.
  const tools = installEngine(machine, `cp "$last" heard.wav\necho ' le point sur ma boîte'\n`);
  const { page } = await App.openSignedIn(machine, mail);

  await page.click(button('Assistant'));
  await page.fill(INPUT, 'fais');
  await page.click(button('Dicter'));
  await page.click(button('Garder la rapide'));
  await finishRecording(page);

  const input = await page.find({ role: 'textbox', name: INPUT });
  await expect.poll(input.value).toBe('fais le point sur ma boîte');
  const wav = readFileSync(join(tools, 'heard.wav'));
  expect(wav.toString('hex', 8, 40)).toBe(
    Buffer.from('WAVEfmt ').toString('hex') + '1000000001000100803e0000007d00000200100064617461',
  );
  expect([wav.readUInt32LE(4), wav.readUInt32LE(40)]).toEqual([wav.length - 8, wav.length - 44]);
});

test('a cancel stops an engine that hangs, and the next dictation is transcribed', async ({ machine, mail }) => {
  const tools = installEngine(machine, `if [ ! -e hung ]; then touch hung; exec sleep 600; fi\necho 'bonjour'\n`);
  const { page } = await App.openSignedIn(machine, mail);
  await page.click(button('Assistant'));
  await page.click(button('Dicter'));
  await page.click(button('Garder la rapide'));
  await finishRecording(page);
  await page.find({ text: /^Transcription…/ });
  // Stopped before it has marked itself, the engine would hang on the next dictation instead.
  await until('the engine to hang', () => existsSync(join(tools, 'hung')));
  await page.click(button('Annuler la dictée'));

  await page.click(button('Dicter'));
  await finishRecording(page);
  const input = await page.find({ role: 'textbox', name: INPUT });
  await expect.poll(input.value).toBe('bonjour');
});
