import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect } from 'vitest';
import {
  alice,
  App,
  bob,
  button,
  Drive,
  Key,
  listedSubjects,
  menuItem,
  openSortedInbox,
  ScriptedModel,
  test,
  until,
} from './harness';

test('an account is found and added, once its password is right', async ({ machine, mail, services }) => {
  mail.publishSettings(services);
  await mail.deliver([{ subject: 'Pour Bob', from: 'lea@client.test' }], bob);
  const { page } = await App.openSignedIn(machine, mail, { services });

  await page.click(button('Réglages'));
  await page.fill('Adresse mail', bob + Key.enter);
  await page.fill('Mot de passe', 'faux' + Key.enter);
  await page.find({ role: 'alert' });
  expect(await page.invoke('list_accounts')).toHaveLength(1);

  await page.fill('Mot de passe', 'secret' + Key.enter);
  await (await page.find({ css: `section[aria-label="${bob}"]` })).find({ text: 'Connecté' });

  await page.click(button('Boîte de réception'));
  await page.click(button(/^Toutes les adresses/));
  await page.click(button('Relever'));
  await page.click(button('À vérifier'));
  await expect.poll(() => listedSubjects(page)).toEqual(['Pour Bob']);
});

test('an account whose stored settings do not read hides neither the others nor their mail, and can be removed', async ({
  machine,
  mail,
  services,
}) => {
  await mail.deliver([{ subject: 'Pour Alice', from: 'lea@client.test' }]);
  const drive = await Drive.signedIn(machine, mail);
  await drive.invoke('add_account', mail.signIn(bob));
  await drive.close();
  await machine.sql(`UPDATE accounts SET config = '{"id":' WHERE id = '${bob}'`);
  const { page } = await App.open(machine, { services });

  await page.click(button('Relever'));
  await page.click(button('À vérifier'));
  await expect.poll(() => listedSubjects(page)).toEqual(['Pour Alice']);

  await page.click(button('Réglages'));
  const card = await page.find({ css: `section[aria-label="${bob}"]` });
  await card.find({ text: 'Réglages illisibles' });
  await page.find({ css: `section[aria-label="${alice}"]` });
  await (await card.find(button('Retirer le compte'))).press();
  await (await page.find({ role: 'dialog' })).find(button('Retirer le compte')).then((confirm) => confirm.press());
  await page.waitUntilGone({ css: `section[aria-label="${bob}"]` });
  expect(await machine.sql('SELECT id FROM accounts')).toBe(alice);
});

test('an account whose stored settings do not read is mended by importing it again', async ({ machine, mail }) => {
  const { imaps, smtps } = mail.endpoints;
  const profile = join(machine.home, '.thunderbird/p');
  mkdirSync(profile, { recursive: true });
  const prefs = {
    'mail.accountmanager.accounts': 'a1',
    'mail.account.a1.server': 's1',
    'mail.account.a1.identities': 'i1',
    'mail.identity.i1.useremail': bob,
    'mail.identity.i1.smtpServer': 'm1',
    'mail.server.s1.type': 'imap',
    'mail.server.s1.hostname': '127.0.0.1',
    'mail.server.s1.port': imaps,
    'mail.server.s1.socketType': 3,
    'mail.smtpserver.m1.hostname': '127.0.0.1',
    'mail.smtpserver.m1.port': smtps,
    'mail.smtpserver.m1.try_ssl': 3,
  };
  const lines = Object.entries(prefs).map(
    ([key, value]) => `user_pref(${JSON.stringify(key)}, ${JSON.stringify(value)});`,
  );
  writeFileSync(join(profile, 'prefs.js'), lines.join('\n'));
  const drive = await Drive.signedIn(machine, mail);
  await drive.invoke('add_account', mail.signIn(bob));
  await drive.close();
  await machine.sql(`UPDATE accounts SET config = '{"id":' WHERE id = '${bob}'`);
  const { page } = await App.open(machine);

  await page.click(button('Réglages'));
  const card = await page.find({ css: `section[aria-label="${bob}"]` });
  await card.find({ text: 'Réglages illisibles' });
  await page.click(button('Rechercher'));
  const offered = await page.find({ role: 'group', name: bob });
  await offered.fill('Mot de passe', 'secret' + Key.enter);
  await page.find({ css: `section[aria-label="${bob}"]`, text: 'Connecté' });
  expect(await machine.sql(`SELECT json_valid(config) FROM accounts WHERE id = '${bob}'`)).toBe('1');
});

test('mail waits unsorted while the key is wrong, then goes to its boxes', async ({
  machine,
  mail,
  services,
  model,
}) => {
  const boxes = {
    'À répondre': { subject: 'Devis pour l’été', category: 'quote_request', importance: 'high' },
    'À vérifier': { subject: 'Avenant à signer', category: 'administrative', importance: 'high' },
    Rangés: { subject: 'Photos du salon', category: 'personal' },
    Spam: { subject: 'Vous avez gagné', category: 'spam', importance: 'low' },
  };
  const opinions = Object.values(boxes);
  // A first mail from a stranger is always kept for checking.
  await mail.deliver([...opinions, { subject: 'Bonjour', from: alice, to: bob, folder: 'Sent', date: new Date(0) }]);
  model.sorts(opinions);
  const { page } = await App.openSignedIn(machine, mail, { services });

  await page.invoke('save_api_key', { ...ScriptedModel.key, apiKey: 'revoked' });
  await page.click(button('Relever'));
  await page.click(button('Trier (4)'));
  await page.find({ role: 'alert', text: '401' });
  await page.click(button('Réglages'));
  await page.click(button('IA'));
  await page.fill("Clé d'API", ScriptedModel.key.apiKey + Key.enter);
  await until('the key', async () => (await (await page.find({ role: 'textbox', name: "Clé d'API" })).value()) === '');

  await page.click(button('Boîte de réception'));
  await page.click(button('Trier (4)'));
  for (const [box, { subject }] of Object.entries(boxes)) {
    await page.click(button(box));
    await expect.poll(() => listedSubjects(page)).toEqual([subject]);
  }
  await expect.poll(() => machine.run('wmctrl', '-l')).toContain('Plivet (4)');
});

test('a mail moved to a server folder comes back on undo, sorted as before', async ({
  machine,
  mail,
  services,
  model,
}) => {
  await mail.run(['CREATE Clients']);
  await mail.deliver([{ subject: 'Commode' }, { subject: 'Escalier' }]);
  model.sorts([{ subject: '', category: 'quote_request' }]);
  const { page } = await openSortedInbox(machine, mail, { services });

  // The menu offers the server's folders once they have been read, which may come after the mail.
  await until('the server folders in the menu', async () => {
    await (await page.find({ text: 'Commode' })).rightClick();
    if ((await page.findAll(menuItem('Déplacer dans un dossier'))).length > 0) return true;
    await page.press(Key.escape);
    return false;
  });
  await page.click(menuItem('Déplacer dans un dossier'));
  await page.click(menuItem('Clients'));
  const undo = await page.find(button('Annuler'));
  expect(mail.stored('Clients')).toEqual([expect.stringContaining('Subject: Commode')]);
  expect(await listedSubjects(page)).toEqual(['Escalier']);

  await undo.press();
  await expect.poll(() => [mail.stored('INBOX').length, mail.stored('Clients').length]).toEqual([2, 0]);
  await until('the undo', async () => (await machine.sql(`SELECT count(*) FROM triage WHERE uid > 2`)) === '1');
  await page.reload();
  await expect.poll(async () => (await listedSubjects(page)).sort()).toEqual(['Commode', 'Escalier']);
});

test('a mail that joins the open conversation leaves the reader where it was', async ({
  machine,
  mail,
  services,
  model,
}) => {
  const text = Array.from({ length: 80 }, (_, i) => `Ligne ${i + 1} du devis.`).join('\n');
  const from = 'Inès Marchal <ines@client.test>';
  await mail.deliver([{ subject: 'Devis cuisine', text, from, headers: { 'Message-ID': '<devis@client.test>' } }]);
  model.sorts([{ subject: '', category: 'quote_request' }]);
  const { page } = await openSortedInbox(machine, mail, { services });
  await page.click(button(/Devis cuisine/));
  await until('the whole mail', () =>
    page.evaluate(() => !!document.querySelector('.message-body')?.textContent?.includes('Ligne 80')),
  );
  const place = () =>
    page.evaluate(() => ({
      scrolled: document.querySelector('.reader')!.scrollTop,
      unfolded: Array.from(
        document.querySelectorAll('.reader .message'),
        (message) => !!message.querySelector('.message-body'),
      ),
    }));
  await page.evaluate(() => void (document.querySelector('.reader')!.scrollTop = 400));
  expect(await place()).toEqual({ scrolled: 400, unfolded: [true] });

  const headers = { 'In-Reply-To': '<devis@client.test>', References: '<devis@client.test>' };
  await mail.deliver([{ subject: 'Re: Devis cuisine', text: 'Et pour le plan de travail ?', from, headers }]);
  await page.invoke('fetch_account', { accountId: alice, providerId: ScriptedModel.key.providerId, limit: 50 });
  await until('the answer in the conversation', async () => (await place()).unfolded.length === 2);
  expect(await place()).toEqual({ scrolled: 400, unfolded: [true, true] });
});

test('a sender and a date that a mail forged are shown for what they are', async ({
  machine,
  mail,
  services,
  model,
}) => {
  const yesterday = new Date(Date.now() - 24 * 3600_000);
  await mail.deliver([
    {
      subject: 'Virement urgent',
      from: '"boss@corp.test" <evil@forged.test>',
      date: new Date('2100-01-01T00:00:00Z'),
      headers: { Received: `from mx.forged.test by imap.test; ${yesterday.toUTCString()}` },
    },
    { subject: 'Compte rendu', from: 'Zoé Martin <zoe@client.test>' },
  ]);
  model.sorts([{ subject: '', category: 'quote_request' }]);
  const { page } = await openSortedInbox(machine, mail, { services });
  const senders = () =>
    page.evaluate(() => Array.from(document.querySelectorAll('.line-sender'), (sender) => sender.textContent));
  await until('both mails', async () => (await listedSubjects(page)).length === 2);
  expect(await listedSubjects(page)).toEqual(['Compte rendu', 'Virement urgent']);
  expect(await senders()).toEqual(['Zoé Martin', 'evil@forged.test']);

  await page.click(button(/Virement urgent/));
  const head = await until('the reader', () =>
    page.evaluate(() => document.querySelector('.reader .message strong')?.textContent),
  );
  expect(head).toBe('evil@forged.test');
});
