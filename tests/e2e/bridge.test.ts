import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect } from 'vitest';
import { App, button, openSortedInbox, test, until, type Page } from './harness';

const maker = { update_manifest_url: 'https://maker.test/latest.json' };

type Heard = Window & { heard?: unknown[] };

/** Starts listening to an event, and answers a way to read the payloads so far. */
async function listen(page: Page, event: string) {
  await page.evaluate((event) => {
    const heard: unknown[] = ((window as Heard).heard = []);
    window.__PLIVET__!.listen(event, (payload) => heard.push(payload));
  }, event);
  return () => page.evaluate(() => (window as Heard).heard);
}

/** Runs in a page or a frame: posts a request as the bridge does, but without its token. */
async function postWithoutToken() {
  const native = (window as any).webkit.messageHandlers.native;
  const attempts = ['\nshell:version\n{}', 'guess\nshell:version\n{}', { command: 'shell:version' }];
  const answers = await Promise.all(
    attempts.map((message) => native.postMessage(message).catch((error: Error) => error.message)),
  );
  return { bridge: typeof window.__PLIVET__, answers: [...new Set(answers)] };
}
const refused = { bridge: 'undefined', answers: ['This page is not allowed to call commands'] };

test('the embedded page calls commands and hears events', async ({ machine }) => {
  const { page } = await App.open(machine);
  expect(await page.invoke('shell:version')).toMatch(/^\d+\.\d+\.\d+$/);

  await page.invoke('shell:set_title', { title: 'Boîte (3)' });
  await until('the title', () => machine.run('xdotool', 'search', '--name', 'Boîte \\(3\\)'));

  const heard = await listen(page, 'store-changed');
  // The watcher's first reading only sets its starting point.
  await until('the event', async () => {
    await machine.sql(`INSERT OR REPLACE INTO settings VALUES ('test', random())`);
    return (await heard())?.length;
  });
  expect(await heard()).toContain(null);
});

test('the page keeps the local time of a zone that TZ gives by its file', async ({ machine }) => {
  machine.env.TZ = ':/usr/share/zoneinfo/America/New_York';
  const { page } = await App.open(machine);
  expect(await page.evaluate(() => Intl.DateTimeFormat().resolvedOptions().timeZone)).toBe('America/New_York');
});

test('the page fetches each of its files once, the reader and the composers included', async ({
  machine,
  mail,
  services,
  model,
}) => {
  await mail.deliver([{ subject: 'Devis' }]);
  model.sorts([{ subject: '', category: 'quote_request' }]);
  const app = await openSortedInbox(machine, mail, { services });
  const { page } = app;
  // Each has drawn once its file and those it imports have arrived.
  await page.click(button(/Devis/));
  await page.click(button('Écrire moi-même'));
  await page.find({ role: 'textbox', name: 'Ta réponse' });
  await page.click(button('Nouveau mail'));
  await page.find({ role: 'dialog', name: 'Nouveau mail' });

  const served = app.served();
  expect(served.filter((path) => /\/(Reader|ReplyComposer|NewMailDialog)-/.test(path))).toHaveLength(3);
  expect(served.filter((path, index) => served.indexOf(path) !== index)).toEqual([]);
});

test('a long answer arrives whole, by either of its two ways', async ({ machine, services }) => {
  const notes = 'Été « 2026 » 🎉\n'.repeat(100_000);
  const { page } = await App.open(machine, { services, maker });
  for (const version of ['0.0.1', '__proto__']) {
    services.on('latest.json', { body: { version, notes } });
    const answer = await page.invoke<{ latest: string; notes: string }>('check_update');
    expect([answer.latest, answer.notes === notes]).toEqual([version, true]);
  }
});

test('wrong requests are rejected with plain texts', async ({ machine }) => {
  const { page } = await App.open(machine);
  const cases: [string, object, string][] = [
    ['shell:hide', {}, 'Command shell:hide not found'],
    ['shell:set_title', {}, 'command shell:set_title missing required key title'],
    [
      'shell:set_title',
      { title: 1 },
      'invalid args `title` for command `shell:set_title`: invalid type: integer `1`, expected a string',
    ],
    ['shell:open_url', { url: 'file:///etc/passwd' }, 'Not allowed to open url file:///etc/passwd'],
  ];
  for (const [command, args, text] of cases) await expect(page.invoke(command, args)).rejects.toEqual(new Error(text));
});

test('a slow command delays neither the window nor other commands', async ({ machine, services }) => {
  const { page } = await App.open(machine, { services, maker });
  let release = () => {};
  services.on('latest.json', () => new Promise((answer) => (release = () => answer({ body: { version: '0.0.1' } }))));
  await page.evaluate(() => void Object.assign(window, { slow: window.__PLIVET__!.invoke('check_update') }));
  await until('the slow request', () => services.requests.length);

  services.on('latest.json', { body: { version: '0.0.2' } });
  expect(await page.invoke('check_update')).toMatchObject({ latest: '0.0.2' });
  await page.invoke('shell:set_title', { title: 'Vif' });
  await expect.poll(() => machine.run('wmctrl', '-l')).toContain('Vif');

  release();
  expect(await page.evaluate(() => (window as any).slow)).toMatchObject({ latest: '0.0.1' });
});

test('neither a frame nor a foreign page can call a command', async ({ machine, services }) => {
  const { page } = await App.open(machine);
  const fromFrame = await page.evaluate(async (source) => {
    const frame = document.body.appendChild(Object.assign(document.createElement('iframe'), { srcdoc: '<p>cadre' }));
    await new Promise((loaded) => (frame.onload = loaded));
    const inner = frame.contentWindow as any;
    const answer = await inner.webkit.messageHandlers.native.postMessage(source).catch((error: Error) => error.message);
    return { bridge: typeof inner.__PLIVET__, answers: [answer] };
  }, '\nshell:version\n{}');
  expect(fromFrame).toEqual(refused);

  services.on('/page', { headers: { 'Content-Type': 'text/html' }, body: '<p>ailleurs' });
  for (const url of [`${services.url}/page`, 'data:text/html,<p>ailleurs', 'plivet://app.evil/']) {
    await page.goTo(url);
    expect(await page.url()).toBe(url);
    expect(await page.evaluate(postWithoutToken)).toEqual(refused);
  }
});

test('the content policy stops inline scripts and remote content', async ({ machine, services }) => {
  const { page } = await App.open(machine);
  const violated = await page.evaluate(async (remote) => {
    const violations: string[] = [];
    addEventListener('securitypolicyviolation', (violation) => violations.push(violation.effectiveDirective));
    document.head.append(Object.assign(document.createElement('script'), { text: 'document.body.remove()' }));
    new Image().src = remote;
    await fetch(remote).catch(() => {});
    while (violations.length < 3) await new Promise(requestAnimationFrame);
    return violations.sort();
  }, services.url);
  expect(violated).toEqual(['connect-src', 'img-src', 'script-src-elem']);
  expect(services.requests).toEqual([]);
});

test('outside addresses go to the default programs, and a mail link goes to the page', async ({ machine }) => {
  const app = await App.open(machine);
  const { page } = app;
  const heard = await listen(page, 'link-clicked');
  await page.evaluate(async () => {
    document.body.innerHTML = `<a href="file:///etc/passwd">file</a> <a href="https://example.test/plain">plain</a>
      <a href="tel:+33100" target="_blank">blank</a> <button>script</button>
      <iframe sandbox="allow-same-origin allow-popups"
        srcdoc='<a href="https://example.test/mail" target="_blank" style="position: fixed; inset: 0">mail</a>'></iframe>`;
    document.querySelector('button')!.onclick = () => window.open('https://example.test/script');
    await new Promise((loaded) => (document.querySelector('iframe')!.onload = loaded));
  });

  await (await page.find({ css: 'iframe' })).pressAt(0, 0);
  await expect.poll(heard).toEqual([{ url: 'https://example.test/mail' }]);
  for (const text of ['file', 'plain', 'script', 'blank']) await page.click({ text });
  await expect
    .poll(() => app.opened())
    .toEqual(['https://example.test/plain', 'https://example.test/script', 'tel:+33100']);
  expect(await page.url()).toBe('plivet://app/');
});

test('the page may use the microphone but not the camera', async ({ machine }) => {
  const app = await App.open(machine);
  await app.page.evaluate(() => {
    const ask = (wanted: MediaStreamConstraints) =>
      navigator.mediaDevices.getUserMedia(wanted).then(
        () => 'granted',
        (error: Error) => error.name,
      );
    onclick = async () => {
      const title = `${await ask({ audio: true, video: true })} ${await ask({ audio: true })}`;
      await window.__PLIVET__!.invoke('shell:set_title', { title });
    };
  });
  // WebKit grants everything while a driver is connected.
  await app.disconnect();
  await machine.run('xdotool', 'mousemove', '700', '500', 'click', '1');
  await expect.poll(() => machine.run('wmctrl', '-l')).toContain('NotAllowedError granted');
});

test('the page can read a chosen file and play it', async ({ machine }) => {
  const { page } = await App.open(machine);
  // Two seconds of silence: 8,000 one-byte samples a second.
  const header = '52494646a43e000057415645666d74201000000001000100401f0000401f00000100080064617461803e0000';
  const sound = join(machine.home, 'silence.wav');
  writeFileSync(sound, Buffer.concat([Buffer.from(header, 'hex'), Buffer.alloc(16_000, 128)]));

  await page.evaluate(() => void (document.body.innerHTML = '<input type="file">'));
  await (await page.find({ css: 'input' })).type(sound);
  const seconds = await page.evaluate(async () => {
    const bytes = await document.querySelector('input')!.files![0]!.arrayBuffer();
    const audio = new Audio(URL.createObjectURL(new Blob([bytes], { type: 'audio/wav' })));
    await new Promise((ready, failed) => Object.assign(audio, { oncanplay: ready, onerror: failed }));
    return audio.duration;
  });
  expect(seconds).toBe(2);
});
