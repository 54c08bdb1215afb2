import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect } from 'vitest';
import { App, button, Drive, Key, listedSubjects, menuItem, openSortedInbox, test, until, type Page } from './harness';

async function openTab(page: Page, tab: string) {
  await page.click(button('Réglages'));
  await page.click(button(tab));
}

const section = (page: Page, name: string) => page.find({ css: `[aria-label="${name}"]:is(section, li)` });

test('a sentence about a mail becomes a rule that files it, until the rule is paused', async ({
  machine,
  mail,
  services,
  model,
}) => {
  await mail.deliver([
    { subject: 'Votre facture', from: 'compta@nuage.test' },
    { subject: 'Escalier', from: 'lea@client.test' },
  ]);
  model.sorts([{ subject: '', category: 'administrative', importance: 'high' }]);
  model.answers('rule', {
    name: 'Factures Nuage',
    summary: 'Les mails de Nuage iront dans Factures.',
    conditions: [{ type: 'from_domain', value: 'nuage.test' }],
    folder: 'Factures',
    bucket: 'filed',
  });
  const { page } = await openSortedInbox(machine, mail, { services });

  await page.click(button('À vérifier'));
  await (await page.find({ text: 'Votre facture' })).rightClick();
  await page.click(menuItem("Créer une règle avec l'IA…"));
  await page.fill('Ta règle, en une phrase', 'range leurs factures' + Key.enter);
  await page.find({ text: 'Vient de @nuage.test' });
  expect(model.requests.at(-1)!.user).toContain('compta@nuage.test');
  await page.fill('Dossier', 'achats / nuage');
  await page.click(button('Créer la règle'));
  await expect.poll(() => listedSubjects(page)).toEqual(['Escalier']);

  await openTab(page, 'Règles');
  await (await section(page, 'Factures Nuage')).find({ text: 'achats / nuage' });
  const before = await page.invoke('list_presets');
  await page.click({ role: 'switch', name: 'Règle active' });
  await page.find({ text: 'En pause' });
  await page.click(button('Boîte de réception'));
  await expect.poll(() => listedSubjects(page)).toHaveLength(2);

  await openTab(page, 'Règles');
  await page.click({ role: 'switch', name: 'Règle active' });
  await expect.poll(() => page.invoke('list_presets')).toEqual(before);

  await page.find({ text: '1 mail sera déplacé' });
  await page.click({ role: 'switch', name: 'Ranger aussi dans ta messagerie' });
  await page.click(button('Horaires'));
  await page.click(button('Faire un passage'));
  await expect.poll(() => mail.stored('achats.nuage')).toEqual([expect.stringContaining('Votre facture')]);
});

test('the schedule is saved as it is changed, with one to six sorted times', async ({ machine, mail }) => {
  const { page } = await App.openSignedIn(machine, mail);
  const saved = async () => (await page.invoke<{ settings: object }>('assistant_status')).settings;
  const choose = async (group: string, list: string, option: string) => {
    const select = await (await page.find({ css: `[aria-label="${group}"]` })).find({ role: 'combobox', name: list });
    await select.click({ role: 'option', name: option });
  };
  await openTab(page, 'Horaires');

  for (let added = 0; added < 3; added++) await page.click(button('Ajouter'));
  await page.waitUntilGone(button('Ajouter'));
  for (let removed = 0; removed < 5; removed++) await page.click(button('Retirer ce passage'));
  expect(await (await page.find(button('Retirer ce passage'))).isEnabled()).toBe(false);

  await page.click(button('Ajouter'));
  await choose('Passage de 20:00', 'Heure', '21');
  await choose('Passage de 21:00', 'Minutes', '45');
  for (const day of ['Lun', 'Dim', 'Ven', 'Lun']) await page.click(button(day));
  await page.click({ role: 'switch', name: 'Passages planifiés' });
  await choose('Relève automatique', 'Relève automatique', 'Désactivée');
  await expect.poll(saved).toMatchObject({
    schedule_enabled: true,
    schedule: { slots: ['21:45:00', '22:00:00'], days: ['Mon', 'Tue', 'Wed', 'Thu', 'Sun'] },
    auto_check_minutes: 0,
  });
  expect(await (await page.find({ role: 'switch', name: /^Me prévenir/ })).isEnabled()).toBe(false);
});

test('assistant settings that no longer read let Telegram be unlinked, and are replaced by the defaults once the user confirms', async ({
  machine,
  mail,
}) => {
  const drive = await Drive.signedIn(machine, mail);
  await drive.close();
  await machine.sql(
    `INSERT OR REPLACE INTO settings (key, value) VALUES ('assistant', '{"auto_check_minutes":5,"telegram_chat":7,"schedule":1}')`,
  );
  const { page } = await App.open(machine);
  // Telegram can still be unlinked, though not linked.
  await openTab(page, 'Messagerie');
  await page.find({ text: /il ne sait plus si Telegram est relié/ });
  await page.click(button('Délier'));
  await page.find({ text: 'Telegram est délié.' });
  expect(await machine.sql(`SELECT json_type(value, '$.telegram_chat') FROM settings WHERE key = 'assistant'`)).toBe(
    '',
  );

  await openTab(page, 'Horaires');
  const notice = await page.find({ role: 'alert' });
  await notice.find({ text: /Plivet ne parvient plus à lire/ });
  await notice.click(button('Repartir des réglages par défaut'));
  await (await page.find({ role: 'dialog' })).click(button('Repartir des réglages par défaut'));

  await page.find({ role: 'switch', name: 'Passages planifiés' });
  const status = await page.invoke<{ settings: { telegram_chat?: number }; unreadable?: string }>('assistant_status');
  expect(status.unreadable).toBeUndefined();
  expect(status.settings.telegram_chat ?? null).toBeNull();
  expect(await machine.sql(`SELECT json_valid(value) FROM settings WHERE key = 'assistant'`)).toBe('1');
});

test('an agent is connected, tested, told about code mode and disconnected', async ({ machine, mail }) => {
  mkdirSync(join(machine.home, '.cursor'));
  const servers = () => JSON.parse(readFileSync(join(machine.home, '.cursor/mcp.json'), 'utf8')).mcpServers;
  const { page } = await App.openSignedIn(machine, mail);
  await page.invoke('dismiss_code_mode');
  await openTab(page, 'Agents');

  await (await section(page, 'Cursor')).click(button('Brancher'));
  await page.find({ text: 'Cursor voit 40 outils' });
  expect(servers()).toHaveProperty('plivet');

  await machine.sql(`DELETE FROM settings WHERE key = 'codemode.announced'`);
  await page.reload();
  await (await page.find({ role: 'dialog' })).click(button('Installer'));
  await page.find({ text: 'Installé pour : Claude.' });
  await page.press(Key.escape);
  await expect.poll(() => page.invoke('code_mode_info')).toMatchObject({ show: false, installed: ['Claude'] });

  await openTab(page, 'Agents');
  await page.click(button('Débrancher'));
  await (await page.find({ role: 'dialog' })).click(button('Débrancher'));
  await expect.poll(servers).toEqual({});
});

test('without a relay, Telegram is linked by a token and the start parameter of the link', async ({
  machine,
  mail,
  services,
}) => {
  const updates: object[] = [];
  const answer = (result: unknown) => ({ body: { ok: true, result } });
  services.on('/api.telegram.org/', answer({ username: 'alice_bot', message_id: 1 }));
  services.on('/getUpdates', async () => {
    await until('a message to the bot', () => updates.length, 500).catch(() => {});
    return answer(updates.splice(0));
  });
  const app = await App.openSignedIn(machine, mail, { services });
  const { page } = app;
  await openTab(page, 'Messagerie');

  await page.find({ text: "n'a pas de relais" });
  await page.fill('Jeton du bot', '123:abc' + Key.enter);
  await page.find({ text: '/start ' });
  await page.click(button('Ouvrir @alice_bot'));
  const link = new URL(await until('the link', () => app.opened()[0]));
  const start = new URL(new URLSearchParams(link.hash.slice(1)).get('tgaddr')!).searchParams.get('start');
  updates.push({
    update_id: 1,
    message: { message_id: 1, chat: { id: 42, type: 'private' }, text: `/start ${start}` },
  });

  await page.click(button('Délier'));
  await page.find({ role: 'textbox', name: 'Jeton du bot' });
});

test('the about screen says when there is no source of updates', async ({ machine, mail }) => {
  const { page } = await App.openSignedIn(machine, mail);
  await page.click(button('À propos'));
  await page.find({ role: 'heading', name: 'Nouveautés de cette version' });
  await page.find({ text: "n'a pas de source de mises à jour" });
});

test('the card of a new version leaves the toolbar free, and Escape closes it', async ({ machine, mail }) => {
  const { page } = await App.openSignedIn(machine, mail);
  await page.resize(1024, 640);
  // The first start only stores its version: once it has, an older one makes the next start a new version's.
  await until('the version stored', () => page.evaluate(() => localStorage.getItem('plivet.seenVersion')));
  await page.evaluate(() => localStorage.setItem('plivet.seenVersion', '0.0.1'));
  await page.reload();
  await page.find({ role: 'heading', name: /^Plivet est passé en version/ });

  const reachable = (names: string[]) =>
    page.evaluate(
      (names) =>
        names.filter((name) => {
          const control = [...document.querySelectorAll('button')].find((button) =>
            (button.getAttribute('aria-label') ?? button.textContent)?.startsWith(name),
          );
          const box = control?.getBoundingClientRect();
          return box && control!.contains(document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2));
        }),
      names,
    );
  const toolbar = ['Relever', 'Trier', 'Affichage et autres actions'];
  expect(await reachable(toolbar)).toEqual(toolbar);

  await page.press(Key.escape);
  await page.waitUntilGone({ role: 'heading', name: /^Plivet est passé en version/ });
});

test('a sender name being typed in the guide is kept when Escape closes it', async ({ machine, mail }) => {
  const { page } = await App.openSignedIn(machine, mail);
  await page.click(button('Guide de démarrage'));
  await page.click(button('Commencer'));
  await page.fill("Nom d'expéditeur", 'Alice Martin');
  await page.press(Key.escape);
  await page.waitUntilGone({ role: 'dialog' });
  await expect
    .poll(async () => (await page.invoke<{ sender_name?: string }[]>('list_accounts'))[0]!.sender_name)
    .toBe('Alice Martin');
});
