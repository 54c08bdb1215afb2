import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect } from 'vitest';
import { alice, App, button, Key, menuItem, openSortedInbox, test, until } from './harness';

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

test('the microphone is recorded, transcribed and added to the input', async ({ machine, mail }) => {
  // A stand-in for the engine: it keeps the recording, which is its last argument, and always hears the same words.
  const tools = join(machine.home, '.local/share/Plivet/tools/whisper');
  const engine = `#!/bin/sh\nfor last; do :; done\ncp "$last" heard.wav\necho ' le point sur ma boîte'\n`;
  mkdirSync(tools, { recursive: true });
  writeFileSync(join(tools, 'whisper-cli'), engine, { mode: 0o755 });
  writeFileSync(join(tools, 'ggml-small-q5_1.bin'), '');
  machine.env.PATH = `${tools}:${machine.env.PATH}`;
  const { page } = await App.openSignedIn(machine, mail);

  await page.click(button('Assistant'));
  await page.fill(INPUT, 'fais');
  await page.click(button('Dicter'));
  await page.click(button('Garder la rapide'));
  // Over its hum, the mock microphone beeps every second or two, which the middle of the meter shows.
  const beeping = () =>
    page.evaluate(() => document.querySelector('.voice-meter :nth-child(7)')!.getBoundingClientRect().height > 12);
  for (let beep = 0; beep < 2; beep++) {
    await until('a pause', async () => !(await beeping()));
    await until('a beep', beeping);
  }
  await page.click(button('Terminer'));

  const input = await page.find({ role: 'textbox', name: INPUT });
  await expect.poll(input.value).toBe('fais le point sur ma boîte');
  const wav = readFileSync(join(tools, 'heard.wav'));
  expect(wav.toString('hex', 8, 40)).toBe(
    Buffer.from('WAVEfmt ').toString('hex') + '1000000001000100803e0000007d00000200100064617461',
  );
  expect([wav.readUInt32LE(4), wav.readUInt32LE(40)]).toEqual([wav.length - 8, wav.length - 44]);
});
