import { expect } from 'vitest';
import { alice, bob, button, Key, openSortedInbox, test, until, type Page } from './harness';

const PICTURE = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAAAAADRSSBWAAAAC0lEQVR4nGNgYAAAAAMAAbitOmMAAAAASUVORK5CYII=',
  'base64',
);

/** What the open mail's frame holds. */
const shownMail = (page: Page) =>
  page.evaluate(() => {
    const frame = document.querySelector<HTMLIFrameElement>('.message-body iframe');
    const body = frame?.contentDocument?.body;
    return (
      body && {
        text: body.innerText,
        pictureWidths: Array.from(body.querySelectorAll('img'), (picture) => picture.naturalWidth),
        fitsItsFrame: frame.clientHeight > 0 && frame.clientHeight >= body.scrollHeight,
      }
    );
  });

/** A real click, on the link with this text or address: the page cannot reach into a frame without scripts. */
async function clickInMail(page: Page, text: string) {
  const { x, y } = await until(`the link ${text}`, () =>
    page.evaluate((text) => {
      const frame = document.querySelector<HTMLIFrameElement>('.message-body iframe')!;
      const link = Array.from(frame.contentDocument!.links).find((link) => [link.innerText, link.href].includes(text))!;
      const [outer, inner] = [frame.getBoundingClientRect(), link.getBoundingClientRect()];
      const x = outer.left + inner.left + inner.width / 2;
      const y = outer.top + inner.top + inner.height / 2;
      return inner.bottom < outer.height && { x: Math.round(x), y: Math.round(y) };
    }, text),
  );
  await page.pressAt(x, y);
}

test('an HTML mail is shown whole, and a deceptive link warns', async ({ machine, mail, services, model }) => {
  const html = `<h1>Café à 10 h</h1><img src="https://images.test/plan.png" width="80" height="40">
    <p><a href="https://banque.test/aide" style="display:inline-block">aide.banque.test<br>Aide</a><p><a href="https://piege.test/x?a=1&amp;b=é">www.banque.test</a>
    <style>.compte::before { content: "www.banque.test" }</style><p><a class="compte" href="https://piege.test/css"></a>
    <p><a href="https://piege.test/cache">www.banque.test<span style="font-size:0"> ici</span></a>`;
  services.on('/images.test/plan.png', { headers: { 'Content-Type': 'image/png' }, body: PICTURE });
  await mail.deliver([{ subject: 'Rendez-vous', html, files: { 'accès.txt': 'Porte B' } }]);
  model.sorts([{ subject: '', category: 'meeting' }]);
  const app = await openSortedInbox(machine, mail, { services });
  const { page } = app;

  await page.click(button(/Rendez-vous/));
  await expect
    .poll(() => shownMail(page))
    .toEqual({ text: expect.stringContaining('Café à 10 h'), pictureWidths: [2], fitsItsFrame: true });
  await expect.poll(() => mail.run(['EXAMINE INBOX', 'FETCH 1 FLAGS'])).toMatch(/FETCH \(FLAGS \(\\Seen/);

  await clickInMail(page, 'www.banque.test');
  await page.find({ text: 'ce lien affiche « banque.test » mais mène en réalité vers « piege.test »' });
  await page.click(button('Annuler'));
  // Style can write a link's text, or hide a part of it that would keep it from reading as an address.
  for (const hidden of ['https://piege.test/css', 'https://piege.test/cache']) {
    await clickInMail(page, hidden);
    await page.find({ text: 'ce lien affiche « banque.test » mais mène en réalité vers « piege.test »' });
    await page.click(button('Annuler'));
  }
  await clickInMail(page, 'https://banque.test/aide');
  await expect.poll(() => app.opened()).toEqual(['https://banque.test/aide']);

  await clickInMail(page, 'www.banque.test');
  await page.click(button('Ouvrir quand même'));
  await expect.poll(() => app.opened()[1]).toBe('https://piege.test/x?a=1&b=%C3%A9');

  await page.click(button('Ouvrir accès.txt'));
  expect(await machine.run('cat', await until('the file', () => app.opened()[2]))).toBe('Porte B');
});

test('a picture that the mail carries shows where a tag names it, and reads as written in text', async ({
  machine,
  mail,
  services,
  model,
}) => {
  const html = '<p>Plan : <img src="cid:plan"></p><xmp><img src="cid:plan"></xmp>';
  await mail.deliver([{ subject: 'Plan', html, pictures: { plan: PICTURE } }]);
  model.sorts([{ subject: '', category: 'meeting' }]);
  const { page } = await openSortedInbox(machine, mail, { services });
  await page.click(button(/Plan/));
  await expect
    .poll(() => shownMail(page))
    .toEqual({ text: expect.stringContaining('<img src="cid:plan">'), pictureWidths: [2], fitsItsFrame: true });
});

test('a hostile mail runs no script and loads nothing', async ({ machine, mail, services, model }) => {
  // This address is within the web view's reach, so that any load shows.
  const trap = `${services.url}/trap`;
  const attack = `top.attacked = true; fetch('${trap}')`;
  const html = `<html><head><base href="${trap}/"><meta http-equiv="refresh" content="0;url=${trap}">
    <link rel="stylesheet" href="${trap}"><link rel="prefetch" href="${trap}"><script src="${trap}"></script>
    <style>@import "${trap}"; @font-face { font-family: x; src: url(${trap}) } p { font-family: x; background: url(${trap}) }</style>
    </head><body onload="${attack}" background="${trap}"><script>${attack}</script>
    <p><a href="javascript:${attack}" ping="${trap}">script</a>
    <p><a href="https://piege.test/" target="_top" ping="${trap}" onclick="${attack}">cadeau</a>
    <img src="https://pixel.test/trap.png"><img src="${trap}" srcset="${trap} 2x" onerror="${attack}"><img src="relative">
    <iframe src="${trap}"></iframe><iframe srcdoc="<script>${attack}</script>"></iframe><object data="${trap}"></object>
    <embed src="${trap}"><video src="${trap}" poster="${trap}" autoplay></video><input type="image" src="${trap}">
    <svg onload="${attack}"><image href="${trap}"/></svg><form action="${trap}"><button autofocus onfocus="${attack}">ok</button></form>`;
  await mail.deliver([{ subject: `Piège <img src=${trap} onerror="${attack}">`, html }]);
  model.sorts([{ subject: '', category: 'spam', summary: `<img src="${trap}">` }]);
  const app = await openSortedInbox(machine, mail, { services });
  const { page } = app;
  await page.invoke('set_sender_rule', { sender: 'bob@example.test', choice: { bucket: 'spam' } });
  await page.reload();

  await page.click(button('Spam'));
  await page.click(button(/Piège/));
  await page.find({ text: 'Images masquées' });

  async function provoke() {
    await clickInMail(page, 'cadeau');
    await page.find({ text: 'ouvrir quand même le lien vers « piege.test »' });
    await page.click(button('Annuler'));
    expect(await page.evaluate(() => 'attacked' in window)).toBe(false);
    expect(services.requests.filter(({ target }) => target.includes('trap'))).toEqual([]);
    expect(app.opened()).toEqual([]);
    expect(await page.url()).toBe('plivet://app/');
  }
  await provoke();

  // The frame is a wall of its own: the same mail again, as if the sanitiser had let it all through.
  await page.evaluate(async (html) => {
    const frame = document.querySelector<HTMLIFrameElement>('.message-body iframe')!;
    frame.srcdoc = frame.srcdoc.replace(/<body>[^]*/, () => html);
    await new Promise((loaded) => frame.addEventListener('load', loaded));
  }, html);
  await provoke();
});

test('a link is checked from the moment the mail shows, before its frame has loaded', async ({
  machine,
  mail,
  services,
  model,
}) => {
  let sendPicture!: () => void;
  const pictureSent = new Promise<void>((send) => (sendPicture = send));
  services.on('/images.test/lent.png', async () => {
    await pictureSent;
    return { headers: { 'Content-Type': 'image/png' }, body: PICTURE };
  });
  const html = `<img src="https://images.test/lent.png" width="80" height="40">
    <p><a href="https://piege.test/soi" target="_self">www.banque.test</a><p><a href="//banque.test/relatif">relatif</a>
    <p><a href="https://piege.test/haut" target="_top">www.banque.test</a><p><a href="suite.html" target="_self">suite</a>
    <p><a href="https://piege.test/nu">www.banque.test</a><p><a class="compte" href="https://piege.test/css"></a>
    <style>.compte::before { content: "www.banque.test" }</style>`;
  await mail.deliver([{ subject: 'Relevé', html }]);
  model.sorts([{ subject: '', category: 'meeting' }]);
  const app = await openSortedInbox(machine, mail, { services });
  const { page } = app;
  // As a picture that never came would: the frame shows its mail, but the page never hears that it has loaded.
  await page.evaluate(() =>
    document.addEventListener(
      'load',
      (event) => event.target instanceof HTMLIFrameElement && event.stopImmediatePropagation(),
      true,
    ),
  );
  await page.click(button(/Relevé/));
  const warnsOf = async (link: string) => {
    await clickInMail(page, link);
    await page.find({ text: 'ce lien affiche « banque.test » mais mène en réalité vers « piege.test »' });
    await page.click(button('Annuler'));
  };

  // A link to a page of no web site is no link at all, and the frame keeps its mail.
  await clickInMail(page, 'suite');
  await warnsOf('https://piege.test/soi');
  // The mail is shown anew with its picture, which Plivet waits for only ten seconds, in a document whose style
  // still disguises the link.
  sendPicture();
  await expect.poll(async () => (await shownMail(page))?.pictureWidths).toEqual([2]);
  await warnsOf('https://piege.test/haut');
  await warnsOf('https://piege.test/css');
  await warnsOf('https://piege.test/nu');

  await clickInMail(page, 'https://piege.test/nu');
  await page.click(button('Ouvrir quand même'));
  // Without a scheme, a link leads to the web all the same.
  await clickInMail(page, 'relatif');
  await expect.poll(() => app.opened()).toEqual(['https://piege.test/nu', 'https://banque.test/relatif']);
  expect(await page.url()).toBe('plivet://app/');
});

test('a long sent mail found on the server reads whole', async ({ machine, mail, services, model }) => {
  await mail.deliver([{ subject: 'Bonjour' }, { subject: 'Premier envoi', from: alice, to: bob, folder: 'Sent' }]);
  model.sorts([{ subject: '', category: 'personal' }]);
  const { page } = await openSortedInbox(machine, mail, { services });
  await page.click(button('Envoyés'));
  await page.find(button(/Premier envoi/));

  // Sent once the folder was listed, so that only the search fetches it. Its text, under the reader's limit,
  // goes past the first 16 KiB of the mail.
  const letter = `${'Une très longue lettre, écrite à la main.\n'.repeat(270)}Signé : Alice`;
  await mail.deliver([{ subject: 'Lettre', from: alice, to: bob, folder: 'Sent', text: letter }]);
  await page.fill('Rechercher', `lettre${Key.enter}`);
  await page.click(button(/Lettre/));
  await expect.poll(async () => (await page.find({ css: '.message-text' })).text()).toBe(letter);
});
