import { readFileSync, statSync } from 'node:fs';
import { dirname } from 'node:path';
import { expect } from 'vitest';
import {
  alice,
  App,
  binary,
  bob,
  button,
  Key,
  listedSubjects,
  openSortedInbox,
  test,
  until,
  writeNewMail,
  type Machine,
  type MailServer,
  type Program,
  type ScriptedModel,
  type Services,
} from './harness';

// Unless they need the page, these run the executable that ships.

const onTray = (machine: Machine, path: string, method: string, ...args: string[]) =>
  machine.callOnBus('com.brenholt.plivet', path, method, ...args);

const xdotool = (machine: Machine, ...args: string[]) => machine.run('xdotool', ...args).catch(() => '');
const shown = (machine: Machine) =>
  until('the window', async () => (await xdotool(machine, 'getwindowfocus', 'getwindowname')).includes('Plivet'));
const gone = (machine: Machine) =>
  until('the window to go', async () => !(await xdotool(machine, 'search', '--onlyvisible', '--name', 'Plivet')));

async function start(machine: Machine) {
  await machine.startDisplay();
  const plivet = machine.spawn(binary('plivet'));
  await shown(machine);
  await until('the tray icon', () => onTray(machine, '/MenuBar', 'com.canonical.dbusmenu.AboutToShow', '0'));
  return plivet;
}

async function closeWindow(machine: Machine) {
  await machine.run('wmctrl', '-c', 'Plivet');
  await gone(machine);
}

async function chooseInTray(machine: Machine, label: string) {
  const layout = await onTray(machine, '/MenuBar', 'com.canonical.dbusmenu.GetLayout', '0', '-1', "['label']");
  const id = layout.match(new RegExp(`(\\d+), \\{'label': <'${label}'>`))![1]!;
  // Quitting may leave no time for an answer.
  await onTray(machine, '/MenuBar', 'com.canonical.dbusmenu.Event', id, 'clicked', '<0>', '0').catch(() => {});
}

test('closing hides the window and says so once; the tray brings it back, and quits', async ({ machine }) => {
  await machine.startTray();
  await machine.startNotifications();
  const plivet = await start(machine);
  expect(await machine.run('xdotool', 'getwindowfocus', 'getwindowgeometry')).toContain('1200x800');
  expect(statSync(dirname(machine.database)).mode & 0o777).toBe(0o700);

  await closeWindow(machine);
  const notice = { title: 'Plivet continue de trier tes mails', body: expect.stringContaining('en bas à droite') };
  await expect.poll(() => machine.notifications()).toEqual([notice]);
  await onTray(machine, '/StatusNotifierItem', 'org.kde.StatusNotifierItem.Activate', '0', '0');
  await shown(machine);

  await closeWindow(machine);
  await chooseInTray(machine, 'Ouvrir Plivet');
  await shown(machine);
  expect(await machine.notifications()).toEqual([notice]);

  const item = await onTray(
    machine,
    '/StatusNotifierItem',
    'org.freedesktop.DBus.Properties.GetAll',
    'org.kde.StatusNotifierItem',
  );
  expect(item).toContain('(64, 64,');
  // Its icons were drawn when it was built: an SVG renderer would take 6 MiB for the rest of the run.
  expect(readFileSync(`/proc/${plivet.child.pid}/maps`, 'utf8')).not.toContain('librsvg');
  await chooseInTray(machine, 'Quitter Plivet');
  expect(await plivet.exited).toBe(0);
});

test('a second start raises the first; without a tray, closing quits', async ({ machine }) => {
  const plivet = await start(machine);
  await machine.run('xdotool', 'getwindowfocus', 'windowminimize');
  await gone(machine);

  expect(await machine.spawn(binary('plivet'), ['--MCP', 'other']).exited).toBe(0);
  await shown(machine);
  await machine.run('xdotool', 'getwindowfocus', 'windowminimize');
  await gone(machine);

  // As from a terminal on another machine: the first one has the screen.
  expect(await machine.spawn(binary('plivet'), [], { DISPLAY: '' }).exited).toBe(0);
  await shown(machine);

  await closeWindow(machine);
  expect(await plivet.exited).toBe(0);
});

test('closing quits when the notification area has not taken the icon', async ({ machine }) => {
  await machine.startTray({ answers: false });
  const plivet = await start(machine);
  await closeWindow(machine);
  expect(await plivet.exited).toBe(0);
});

test('quitting just after a send still files the mail in Sent', async ({ machine, mail }) => {
  const { program, page } = await App.openSignedIn(machine, mail);
  await page.invoke('compose_send', { mail: { account_id: alice, to: bob, subject: 'Devis', body: 'Bonjour' } });

  await closeWindow(machine);
  expect(await program.exited).toBe(0);
  expect(mail.stored('Sent')).toHaveLength(1);
});

const quits = [
  ['from the tray', (machine: Machine) => chooseInTray(machine, 'Quitter Plivet')],
  // A session that ends, or a `kill`.
  ['by a signal', (_: Machine, plivet: Program) => void plivet.child.kill('SIGTERM')],
] as const;

test.for(quits)(
  'a mail still in its send countdown leaves once when Plivet is quit %s',
  async ([, quit], { machine, mail }) => {
    await machine.startTray();
    const { program, page } = await App.openSignedIn(machine, mail);
    await writeNewMail(page, { to: bob, subject: 'Devis', text: 'Bonjour' });
    await page.press(Key.control, Key.enter);
    await page.find({ role: 'status', text: 'Envoi dans' });

    await quit(machine, program);
    expect(await program.exited).toBe(0);
    expect(mail.stored('INBOX', bob)).toHaveLength(1);
    expect(mail.stored('Sent')).toHaveLength(1);
  },
);

// A signature's picture named by a relative address, which the front end does not hold, is fetched as the start
// page: the page that asked for it is still there, and still holds the mail.
test('a mail in its send countdown leaves at a quit after the page asked for a file that is not there', async ({
  machine,
  mail,
}) => {
  await machine.startTray();
  const { program, page } = await App.openSignedIn(machine, mail);
  await page.evaluate(
    () =>
      new Promise<void>((settled) => {
        const picture = Object.assign(new Image(), { onload: () => settled(), onerror: () => settled() });
        picture.src = 'Signature_files/image001.png';
      }),
  );
  await writeNewMail(page, { to: bob, subject: 'Devis', text: 'Bonjour' });
  await page.press(Key.control, Key.enter);
  await page.find({ role: 'status', text: 'Envoi dans' });

  await chooseInTray(machine, 'Quitter Plivet');
  expect(await program.exited).toBe(0);
  expect(mail.stored('INBOX', bob)).toHaveLength(1);
});

test('a mail in its send countdown that cannot leave at a quit brings the window back with the reason', async ({
  machine,
  mail,
}) => {
  await machine.startTray();
  const { program, page } = await App.openSignedIn(machine, mail);
  await writeNewMail(page, { to: 'nobody@example.test', subject: 'Devis', text: 'Bonjour' });
  await page.press(Key.control, Key.enter);
  await page.find({ role: 'status', text: 'Envoi dans' });

  await chooseInTray(machine, 'Quitter Plivet');
  await shown(machine);
  await page.find({ text: 'destinataire refusé : nobody@example.test' });
  expect(program.ended).toBe(false);

  // The mail still in its dialog is kept as a draft.
  await chooseInTray(machine, 'Quitter Plivet');
  expect(await program.exited).toBe(0);
  expect(mail.stored('Drafts')).toHaveLength(1);
});

test.for(quits)(
  'a new mail being written when Plivet is quit %s is kept in Drafts',
  async ([, quit], { machine, mail }) => {
    await machine.startTray();
    const { program, page } = await App.openSignedIn(machine, mail);
    await writeNewMail(page, { to: bob, subject: 'Devis', text: 'Bonjour' });

    await quit(machine, program);
    expect(await program.exited).toBe(0);
    expect(mail.stored('Drafts')).toHaveLength(1);
  },
);

test('a reply to a mail outside the inbox being written when Plivet is quit is kept in Drafts', async ({
  machine,
  mail,
}) => {
  await machine.startTray();
  await mail.deliver([{ subject: 'Devis', folder: 'Archiv&AOk-' }]);
  const { program, page } = await App.openSignedIn(machine, mail);
  await page.click(button('Archives'));
  await page.click(button(/Devis/));
  await page.click(button('Écrire moi-même'));
  await (await page.find({ role: 'textbox', name: 'Ta réponse' })).type('Merci, jeudi me va');

  await chooseInTray(machine, 'Quitter Plivet');
  expect(await program.exited).toBe(0);
  const [draft, ...others] = mail.stored('Drafts');
  expect(others).toEqual([]);
  expect(draft).toMatch(/^To: .*bob@example\.test/m);
  expect(draft).toMatch(/^Subject: Re: Devis/m);
  expect(draft).toContain('Merci, jeudi me va');
});

/** The live processes that draw the page. WebKit starts them in Plivet's process group. */
async function pageProcesses(machine: Machine, plivet: Program) {
  const group = String(plivet.child.pid);
  const found = await machine
    .run('pgrep', '--pgroup', group, '--runstates', 'R,S,D', '^WebKitWebProces')
    .catch(() => '');
  return found.split('\n').filter(Boolean).map(Number);
}

async function openOnOneMail(machine: Machine, mail: MailServer, services: Services, model: ScriptedModel) {
  await mail.deliver([{ subject: 'Devis' }]);
  model.sorts([{ subject: 'Devis', category: 'quote_request', importance: 'high' }]);
  const app = await openSortedInbox(machine, mail, { services });
  await expect.poll(() => listedSubjects(app.page)).toEqual(['Devis']);
  return app;
}

/** Ends the process that draws the page, waits for the next one to show the mailbox, or ends it until the window gives up. */
function pageLosses(machine: Machine, app: App) {
  const killPage = async () => {
    const [pid] = await pageProcesses(machine, app.program);
    process.kill(pid!, 'SIGKILL');
    return pid;
  };
  const comesBack = async (when: string, killed?: number) => {
    await until(`a page process ${when}`, async () =>
      (await pageProcesses(machine, app.program)).some((pid) => pid !== killed),
    );
    const page = await app.reconnect();
    await expect.poll(() => listedSubjects(page)).toEqual(['Devis']);
  };
  const giveUp = async () => {
    for (const time of ['once', 'twice']) await comesBack(`after it ended ${time}`, await killPage());
    await killPage();
    await until('the window to give up', () => app.program.errors.includes('plus rechargée'));
    await expect.poll(() => pageProcesses(machine, app.program)).toEqual([]);
  };
  return { killPage, comesBack, giveUp };
}

test('the page comes back when its process ends, unless it keeps ending until the window is opened again', async ({
  machine,
  mail,
  services,
  model,
}) => {
  const app = await openOnOneMail(machine, mail, services, model);
  const { program } = app;
  const { killPage, comesBack, giveUp } = pageLosses(machine, app);
  await giveUp();
  expect(program.ended).toBe(false);

  // Opening the window again tries once more, with the count of losses started over.
  expect(await machine.spawn(binary('plivet'), ['--MCP', 'other']).exited).toBe(0);
  await comesBack('on opening the window again');
  await comesBack('after it ended again', await killPage());
});

test('a mail notification opened once the page has stopped coming back brings the page back on that mail', async ({
  machine,
  mail,
  services,
  model,
}) => {
  await machine.startNotifications();
  const app = await openOnOneMail(machine, mail, services, model);
  await pageLosses(machine, app).giveUp();

  await until('the watcher', () => mail.isWatched());
  await mail.deliver([{ subject: 'Relance' }]);
  await machine.pressInNotification('Ouvrir');
  await until(
    'a page process on opening the notification',
    async () => (await pageProcesses(machine, app.program)).length > 0,
  );
  await shown(machine);
  // Asked for before the page was loaded again, the mail opens once the page listens.
  await (await app.reconnect()).find({ role: 'heading', name: 'Relance' });
});

test('a signal to all of its processes quits without waiting for the page that went with them', async ({
  machine,
  mail,
  services,
  model,
}) => {
  // By the time the list is drawn, the page has said that it listens for a quit.
  const { program } = await openOnOneMail(machine, mail, services, model);
  const asked = Date.now();
  await program.stop('SIGTERM');
  expect(await program.exited).toBe(0);
  expect(Date.now() - asked).toBeLessThan(2000);
});

test('a hangup that Plivet was started to ignore does not quit it', async ({ machine }) => {
  await machine.startDisplay();
  const plivet = machine.spawn('nohup', [binary('plivet-automated')]);
  await machine.waitOnBus('com.brenholt.plivet');
  await machine.callOnBus('com.brenholt.plivet', '/com/brenholt/plivet', 'org.gtk.Actions.List');
  // Heard as a first request to end, the hangup would make the next one end the process at once.
  plivet.child.kill('SIGHUP');
  plivet.child.kill('SIGTERM');
  expect(await plivet.exited).toBe(0);
});

test('a start that cannot work says why', async ({ machine }) => {
  const failure = async (env = {}) => {
    const plivet = machine.spawn(binary('plivet'), [], env);
    expect(await plivet.exited).toBe(1);
    return () => plivet.errors;
  };
  await expect.poll(await failure()).toContain("impossible de démarrer l'application : aucun écran");

  // On a screen, a user started from the desktop's menu has no terminal: a dialog says it, in place of the
  // window, until it is closed.
  await machine.startDisplay();
  const plivet = machine.spawn(binary('plivet'), [], { APPDATA: '/dev/null', LANGUAGE: 'en' });
  await until(
    'the failure shown',
    async () =>
      (await xdotool(machine, 'search', '--onlyvisible', '--name', 'Plivet')).trim().split('\n').length === 1 &&
      (await xdotool(machine, 'getwindowfocus', 'getwindowname')).includes('Plivet ne peut pas démarrer'),
  );
  await expect
    .poll(() => plivet.errors)
    .toContain(
      "impossible de démarrer l'application : dossier des données inutilisable (/dev/null/com.brenholt.plivet) : Not a directory",
    );
  // A second start meanwhile is handed to the first one, which has only its dialog left to show.
  const second = machine.spawn(binary('plivet'), [], { APPDATA: '/dev/null', LANGUAGE: 'en' });
  expect(await second.exited).toBe(0);
  await machine.run('wmctrl', '-c', 'Plivet ne peut pas démarrer');
  expect(await plivet.exited).toBe(1);
  expect(plivet.errors).not.toContain('[fenêtre]');
});

test('the executable needs no window library until it opens one', async ({ machine }) => {
  expect(await machine.run('ldd', binary('plivet'))).not.toMatch(/gtk|webkit/);
});
