import { expect } from 'vitest';
import {
  alice,
  App,
  bob,
  button,
  Key,
  listedSubjects,
  type MailServer,
  menuItem,
  openSortedInbox,
  type Page,
  test,
  until,
  writeNewMail,
} from './harness';

test('an AI draft is corrected, sent once, and the mail counts as answered', async ({
  machine,
  mail,
  services,
  model,
}) => {
  await mail.deliver([{ subject: 'Devis', text: 'Votre prix ?', headers: { 'Message-ID': '<devis@example.test>' } }]);
  model.sorts([{ subject: '', category: 'quote_request' }]);
  model.answers('reply', 'Bonjour Bob, comptez 900 euros.');
  const { page } = await openSortedInbox(machine, mail, { services });

  await page.click(button(/Devis/));
  await page.click(button("Répondre avec l'IA"));
  const body = await page.find({ role: 'textbox', name: 'Ta réponse' });
  await expect.poll(body.value).toBe('Bonjour Bob, comptez 900 euros.');
  expect(model.requests.at(-1)!.user).toContain('Votre prix ?');
  await body.type(' Pose comprise.');
  await page.click(button('Envoyer'));

  await expect.poll(() => listedSubjects(page)).toEqual([]);
  const [reply, ...others] = mail.stored('INBOX', bob);
  expect(reply).toContain('In-Reply-To: <devis@example.test>');
  expect(reply).toContain('Bonjour Bob, comptez 900 euros. Pose comprise.');
  expect(others).toEqual([]);
  expect(await page.invoke('list_reply_memory')).toMatchObject([{ from_ai: true, corrected: true }]);
  expect(await page.invoke('list_reply_drafts')).toEqual([]);
});

test('Ctrl+Enter pressed again during the countdown leaves the reply on its way', async ({
  machine,
  mail,
  services,
  model,
}) => {
  await mail.deliver([{ subject: 'Devis', text: 'Votre prix ?' }]);
  model.sorts([{ subject: '', category: 'quote_request' }]);
  const { page } = await openSortedInbox(machine, mail, { services });
  await page.click(button(/Devis/));
  await page.click(button('Écrire moi-même'));
  await page.fill('Ta réponse', 'Comptez 900 euros.');

  await page.press(Key.control, Key.enter);
  await page.find(button("Annuler l'envoi"));
  await page.press(Key.control, Key.enter);

  await expect.poll(() => mail.stored('INBOX', bob).length).toBe(1);
  expect(mail.stored('INBOX', bob)[0]).toContain('Comptez 900 euros.');
});

test('a narrow window that shows a mail beside the list still offers a new mail', async ({
  machine,
  mail,
  services,
  model,
}) => {
  await mail.deliver([{ subject: 'Devis' }]);
  model.sorts([{ subject: '', category: 'quote_request' }]);
  const { page } = await openSortedInbox(machine, mail, { services });
  await page.resize(1024, 640);
  await page.click(button(/Devis/));
  await page.waitUntilGone({ role: 'navigation', name: 'Comptes et dossiers' });
  await writeNewMail(page, { to: bob, subject: 'Relance', text: 'Où en est le projet ?' });
  await page.find({ role: 'dialog', name: 'Nouveau mail' });
});

test('in a narrow window the notice of a scheduled reply leaves the reply buttons free', async ({
  machine,
  mail,
  services,
  model,
}) => {
  await mail.deliver([{ subject: 'Devis pour la bibliothèque sur mesure du salon' }]);
  model.sorts([{ subject: '', category: 'quote_request' }]);
  const { page } = await openSortedInbox(machine, mail, { services });
  await page.resize(1024, 640);
  await page.click(button(/Devis/));
  await page.click(button('Écrire moi-même'));
  await page.fill('Ta réponse', 'Je vous envoie le devis demain.');
  await page.click(button('Envoyer plus tard'));
  await page.click(menuItem('Dans 1 heure'));
  await page.find({ css: '.pv-toast', text: 'Programmé pour' });
  await until('the notice to settle', () => page.evaluate(() => document.getAnimations().length === 0));
  const overlap = await page.evaluate(() => {
    const notice = document.querySelector('.pv-toasts')!.getBoundingClientRect();
    const bar = document.querySelector('.reply-bar')!.getBoundingClientRect();
    return (
      Math.max(0, Math.min(notice.right, bar.right) - Math.max(notice.left, bar.left)) *
      Math.max(0, Math.min(notice.bottom, bar.bottom) - Math.max(notice.top, bar.top))
    );
  });
  expect(overlap).toBe(0);
});

test('a mail is scheduled, listed and cancelled', async ({ machine, mail }) => {
  const { page } = await App.openSignedIn(machine, mail);
  await writeNewMail(page, { to: bob, subject: 'Relance', text: 'Où en est le projet ?' });
  await page.click(button('Envoyer plus tard'));
  await page.click(menuItem('Choisir une date…'));
  await page.click(button('Mois suivant'));
  await page.click(button(/^\p{L}+ 20 /u));
  await page.fill('Heure', '8h30' + Key.enter);

  await page.click(button('Envois programmés 1'));
  const entry = await page.find({ role: 'listitem', text: 'Relance' });
  expect(await entry.text()).toMatch(/ 20 .*08:30[^]*bob@example.test[^]*Où en est le projet/);
  await entry.click(button("Annuler l'envoi"));
  await page.find({ text: 'Aucun envoi programmé' });
  expect(await page.invoke('list_scheduled')).toEqual([]);
  expect(mail.stored('INBOX', bob)).toEqual([]);
});

test('a signature is saved, and ends the next mail', async ({ machine, mail }) => {
  const { page } = await App.openSignedIn(machine, mail);
  await page.click(button('Réglages'));
  await page.click(button('Créer une signature'));
  await page.click(button('Gras'));
  const editor = await page.find({ role: 'textbox', name: 'Signature' });
  await editor.type('Atelier Verne');
  // Chosen with nothing selected, a size takes the words typed next.
  await page.click(button('Taille'));
  await page.click(menuItem('Grande'));
  await editor.type(' Lyon');
  await page.click(button('Enregistrer'));
  await page.find(button('Modifier la signature'));

  await page.click(button('Boîte de réception'));
  await writeNewMail(page, { to: bob, subject: 'Essai', text: 'Bonjour' });
  await page.find(button('Retirer de ce mail'));
  await page.press(Key.control, Key.enter);
  // Closing during the countdown sends at once.
  await page.press(Key.escape);

  const sent = (await until('the mail', () => mail.stored('INBOX', bob)[0])).replace(/=\r?\n/g, '');
  expect(sent).toMatch(/Bonjour\s+--( |=20)\s+Atelier Verne/);
  expect(sent).toMatch(/bold[^>]*>Atelier Verne</);
  expect(sent).toMatch(/font-size: ?17px[^>]*>(&nbsp;| )Lyon</);
});

test('a forward kept as a draft is resumed, signed once, and leaves the drafts', async ({
  machine,
  mail,
  services,
  model,
}) => {
  await mail.deliver([{ subject: 'Plan', text: 'Le plan du site.' }]);
  model.sorts([{ subject: '', category: 'quote_request' }]);
  const { page } = await openSortedInbox(machine, mail, { services });
  await page.invoke('set_signature', { accountId: alice, html: 'Bureau du port', newMail: true, replies: true });

  await page.click(button(/Plan/));
  await page.click(button('Transférer'));
  await (await page.find({ role: 'combobox', name: 'À' })).type(bob);
  await page.fill('Message', 'Voici.');
  await page.click(button('Brouillon'));
  await until('the draft', () => mail.stored('Drafts')[0]);

  await page.click(button(/^Brouillons/));
  await page.click(button(/Fwd: Plan/));
  await page.click(button('Reprendre le brouillon'));
  const box = await page.find({ role: 'textbox', name: 'Message' });
  await expect.poll(box.value).toMatch(/^Voici\.\n\n-+ Message transféré -+\n/);
  await page.press(Key.control, Key.enter);
  await page.press(Key.escape);

  const sent = (await until('the mail', () => mail.stored('INBOX', bob)[0])).replace(/=\r?\n/g, '');
  // Once in the text and once in the formatted part.
  expect(headersAndBody(sent).body.split('Bureau du port')).toHaveLength(3);
  expect(sent).toMatch(/Voici\.\s+--( |=20)\s+Bureau du port\s+-+ Message transf/);
  await until('the draft to leave', () => mail.stored('Drafts').length === 0);
});

/** Keeps the mail being written as a draft and resumes it, signed or not. Answers the message box. */
async function keepAndResume(page: Page, mail: MailServer, draft: RegExp, { signed }: { signed: boolean }) {
  await page.click(button('Brouillon'));
  await until('the draft', () => mail.stored('Drafts')[0]);

  await page.click(button(/^Brouillons/));
  await page.click(button(draft));
  await page.click(button('Reprendre le brouillon'));
  await page.find(button(signed ? 'Retirer de ce mail' : 'Ajouter à ce mail'));
  return page.find({ role: 'textbox', name: 'Message' });
}

/** A mail as it was received, cut where its headers end. */
function headersAndBody(received: string) {
  const end = received.search(/\r?\n\r?\n/);
  return { headers: received.slice(0, end), body: received.slice(end).trim() };
}

/** Sends the mail being written at once. Answers it as Bob got it. */
async function sendNow(page: Page, mail: MailServer) {
  await page.press(Key.control, Key.enter);
  await page.press(Key.escape);
  return until('the mail', () => mail.stored('INBOX', bob)[0]);
}

test('a draft kept with a blind copy alone reopens showing it, and leaves to it', async ({ machine, mail }) => {
  const { page } = await App.openSignedIn(machine, mail);
  await page.invoke('set_signature', { accountId: alice, html: 'Bureau du port', newMail: true, replies: true });
  await page.click(button('Nouveau mail'));
  await page.click(button('Cc / Cci'));
  await (await page.find({ role: 'combobox', name: 'Cci' })).type(bob);
  await page.fill('Objet', 'Quai');
  await page.fill('Message', 'Le bateau part à midi.');
  await keepAndResume(page, mail, /Quai/, { signed: true });
  const bcc = await page.find({ role: 'combobox', name: 'Cci' });
  await expect.poll(bcc.value).toBe(bob);
  const { headers } = headersAndBody(await sendNow(page, mail));
  expect(headers).not.toMatch(/^Bcc:/im);
});

test('a draft kept urgent and unsigned is sent urgent and unsigned', async ({ machine, mail }) => {
  const { page } = await App.openSignedIn(machine, mail);
  await page.invoke('set_signature', { accountId: alice, html: 'Bureau du port', newMail: true, replies: true });
  await writeNewMail(page, { to: bob, subject: 'Quai', text: 'Le bateau part à midi.' });
  await page.click(button('Urgent'));
  await page.click(button('Retirer de ce mail'));
  await keepAndResume(page, mail, /Quai/, { signed: false });
  const sent = await sendNow(page, mail);
  const { headers, body } = headersAndBody(sent);
  expect(headers).toContain('X-Priority: 1 (Highest)');
  expect(body).toBe('Le bateau part =C3=A0 midi.');
});

test('a signed draft reopens with its signature in the bar alone, and leaves without it once taken away', async ({
  machine,
  mail,
}) => {
  const { page } = await App.openSignedIn(machine, mail);
  await page.invoke('set_signature', { accountId: alice, html: 'Bureau du port', newMail: true, replies: true });
  await writeNewMail(page, { to: bob, subject: 'Quai', text: 'Le bateau part à midi.' });
  const box = await keepAndResume(page, mail, /Quai/, { signed: true });
  await expect.poll(box.value).toBe('Le bateau part à midi.');
  await page.click(button('Retirer de ce mail'));
  const sent = await sendNow(page, mail);
  expect(headersAndBody(sent).body).toBe('Le bateau part =C3=A0 midi.');
});

test('an unsigned draft whose words hold a separator line reopens and leaves with all of them', async ({
  machine,
  mail,
}) => {
  const { page } = await App.openSignedIn(machine, mail);
  await page.invoke('set_signature', { accountId: alice, html: 'Bureau du port', newMail: true, replies: true });
  const words = 'Le bateau part à midi.\n-- \nQuai 4';
  await writeNewMail(page, { to: bob, subject: 'Quai', text: words.replaceAll('\n', Key.enter) });
  await page.click(button('Retirer de ce mail'));
  const box = await keepAndResume(page, mail, /Quai/, { signed: false });
  expect(await box.value()).toBe(words);
  const sent = (await sendNow(page, mail)).replace(/=\r?\n/g, '');
  expect(headersAndBody(sent).body).toMatch(/^Le bateau part =C3=A0 midi\.\r?\n--=20\r?\nQuai 4$/);
});

test('a draft signed with a picture alone is sent with it once', async ({ machine, mail }) => {
  const { page } = await App.openSignedIn(machine, mail);
  const logo = '<img src="data:image/gif;base64,R0lGODlhAQABAAAAACw=" alt="">';
  await page.invoke('set_signature', { accountId: alice, html: logo, newMail: true, replies: true });
  await writeNewMail(page, { to: bob, subject: 'Logo', text: 'Voici le plan.' });
  const box = await keepAndResume(page, mail, /Logo/, { signed: true });
  await expect.poll(box.value).toBe('Voici le plan.');
  const sent = await sendNow(page, mail);
  expect(sent.match(/^Content-Type: image\/gif/gm)).toHaveLength(1);
  // The separator line, once, and none left above it.
  expect(sent.match(/^--( |=20)?\r?$/gm)).toHaveLength(1);
});

test('the keys of a reply still work once Tab has passed its signature', async ({ machine, mail, services, model }) => {
  await mail.deliver([{ subject: 'Devis', text: 'Votre prix ?' }]);
  model.sorts([{ subject: '', category: 'quote_request' }]);
  const { page } = await openSortedInbox(machine, mail, { services });
  await page.invoke('set_signature', {
    accountId: alice,
    html: 'Bureau du port <a href="https://port.example.test/">port.example.test</a>',
    newMail: true,
    replies: true,
  });
  await page.click(button(/Devis/));
  await page.click(button('Écrire moi-même'));
  await page.fill('Ta réponse', 'Comptez 900 euros.');
  await page.find(button('Retirer de ce mail'));

  // From the body to the sending button, past the signature's preview, which has nothing to do in it.
  const focused = () =>
    page.evaluate(() => {
      const active = document.activeElement!;
      return `${active.localName} ${active.getAttribute('aria-label') ?? active.textContent}`;
    });
  const passed: string[] = [];
  while (passed.length < 12 && !passed.at(-1)?.startsWith('button Envoyer')) {
    await page.press(Key.tab);
    passed.push(await focused());
  }
  expect(passed.filter((stop) => stop.startsWith('iframe'))).toEqual([]);
  expect(passed.at(-1)).toMatch(/^button Envoyer/);
  await page.press(Key.escape);
  await page.waitUntilGone({ role: 'textbox', name: 'Ta réponse' });
});

// The window removes the field without the blur that would confirm what it holds.
test('an address still being typed in a reply copy is kept by Escape and sent by Ctrl+Enter', async ({
  machine,
  mail,
  services,
  model,
}) => {
  await mail.deliver([{ subject: 'Devis', text: 'Votre prix ?' }]);
  model.sorts([{ subject: '', category: 'quote_request' }]);
  const { page } = await openSortedInbox(machine, mail, { services });
  const typeCopy = async () => {
    await page.click(button('Cc / Cci'));
    await (await page.find({ role: 'textbox', name: 'Cc' })).type(alice);
  };
  await page.click(button(/Devis/));
  await page.click(button('Écrire moi-même'));
  await page.fill('Ta réponse', 'Comptez 900 euros.');
  await typeCopy();
  await page.press(Key.escape);
  await page.waitUntilGone({ role: 'textbox', name: 'Ta réponse' });
  await expect.poll(() => page.invoke('get_reply_draft', { accountId: alice, uid: 1 })).toMatchObject({ cc: [alice] });

  await page.click(button('Reprendre ma réponse'));
  await page.click(button(`Retirer ${alice}`));
  await typeCopy();
  await page.press(Key.control, Key.enter);
  const reply = await until('the reply', () => mail.stored('INBOX', bob)[0]);
  expect(reply).toMatch(new RegExp(`^Cc: ${alice}`, 'm'));
});

test('a reply that holds only a copy keeps it when it closes', async ({ machine, mail, services, model }) => {
  await mail.deliver([{ subject: 'Devis', text: 'Votre prix ?' }]);
  model.sorts([{ subject: '', category: 'quote_request' }]);
  const { page } = await openSortedInbox(machine, mail, { services });
  await page.click(button(/Devis/));
  await page.click(button('Écrire moi-même'));
  await page.click(button('Cc / Cci'));
  await (await page.find({ role: 'textbox', name: 'Cci' })).type(`${alice},`);
  await page.press(Key.escape);
  await page.waitUntilGone({ role: 'textbox', name: 'Ta réponse' });
  await expect
    .poll(() => page.invoke('get_reply_draft', { accountId: alice, uid: 1 }))
    .toMatchObject({ body: '', cc: [], bcc: [alice] });

  await page.click(button('Reprendre ma réponse'));
  await page.find(button(`Retirer ${alice}`));
});
