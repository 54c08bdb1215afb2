import { expect } from 'vitest';
import { alice, App, button, Key, listedSubjects, ScriptedModel, test, until } from './harness';

test('the guide leads from an empty profile to a sorted inbox', async ({ machine, mail, services, model }) => {
  mail.publishSettings(services);
  await mail.deliver([{ subject: 'Devis pour un escalier' }, { subject: 'Vous avez gagné' }]);
  model.sorts([
    { subject: 'Devis', category: 'quote_request', importance: 'high' },
    { subject: 'gagné', category: 'spam', importance: 'low' },
  ]);
  model.answers('other', 'ok');
  const { page } = await App.open(machine, { services });

  await until('the video', () => page.evaluate(() => localStorage.getItem('plivet.introSeen')));
  await page.evaluate(() =>
    addEventListener('ended', ({ target }) => (document.body.dataset.ended = (target as Element).tagName), true),
  );
  await page.click(button(/C'est parti/));
  await page.find({ text: 'Presque prêt' });
  await page.click(button('Le faire'));

  await until('the narration', () => page.evaluate(() => document.body.dataset.ended === 'AUDIO'));
  await page.fill('Adresse mail', alice + Key.enter);
  await page.fill('Mot de passe', 'secret' + Key.enter);
  await page.click(button('Suivant'));
  await page.fill("Clé d'API", ScriptedModel.key.apiKey + Key.enter);
  await page.click(button('Suivant'));
  for (const optional of ['Relier Telegram', 'Tes agents']) {
    await page.find({ role: 'heading', name: optional });
    await page.click(button('Plus tard'));
  }
  await page.click(button('Trier ma boîte'));
  await expect.poll(() => listedSubjects(page)).toEqual(['Devis pour un escalier']);

  await page.reload();
  await page.find({ text: 'Devis pour un escalier' });
  expect(await page.findAll({ role: 'dialog' })).toEqual([]);
});

test('without codecs the guide goes on, and Escape leaves it', async ({ machine }) => {
  machine.env.GST_PLUGIN_FEATURE_RANK = 'avdec_h264:0,openh264dec:0,avdec_mp3:0,avdec_mp3float:0,mpg123audiodec:0';
  const { page } = await App.open(machine);
  await page.find({ css: '.guide-intro img' });
  await page.waitUntilGone({ css: 'video, .guide-intro button' });
  await page.click(button('Commencer'));
  await page.find({ role: 'textbox', name: 'Adresse mail' });
  await page.waitUntilGone(button(/Couper la voix|Écouter/));
  await page.press(Key.escape);
  await page.find(button('Ajouter un compte'));
});

test('in the smallest window the providers stand in columns of one width, their names whole', async ({ machine }) => {
  const { page } = await App.open(machine);
  // The free provider with its key shows the most beside its name.
  await page.invoke('save_api_key', { providerId: 'openrouter_free', apiKey: 'sk-or-v1-test' });
  await page.resize(900, 600);
  await page.click(button(/Ton IA/));
  await page.find({ role: 'radio', name: /Mammouth/ });
  const providers = await page.evaluate(() =>
    Array.from(document.querySelectorAll('.provider'), (provider) => {
      const name = provider.querySelector('strong')!;
      return { width: Math.round(provider.getBoundingClientRect().width), cut: name.scrollWidth > name.clientWidth };
    }),
  );
  expect(providers.length).toBeGreaterThan(3);
  expect(new Set(providers.map(({ width }) => width)).size).toBe(1);
  expect(providers.filter(({ cut }) => cut)).toEqual([]);
});
