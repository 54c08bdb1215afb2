// The window's part of `make bench`: its start, its memory and its keys, with 5,000 real mails.

import { setTimeout } from 'node:timers/promises';
import { App } from '../harness/app';
import { Machine } from '../harness/machine';
import { alice, MailServer } from '../harness/mail';
import type { Page } from '../harness/page';
import { binary } from '../harness/program';
import { Services } from '../harness/services';
import { until } from '../harness/wait';
import { fillInbox, INBOX_SIZE } from './inbox';
import { memoryOf, report, showsOrange, timeStart } from './measures';

const ROUNDS = 5;
const FRAME_MS = 1000 / 60;
/** Before memory is read: for the last answers to arrive, and the allocators to give pages back. */
const SETTLE_MS = 3000;

type Start = Record<'time' | 'memory', number>;

async function startOnce(machine: Machine, name: string): Promise<Start> {
  const { program, milliseconds } = await timeStart(machine, binary(name));
  await setTimeout(SETTLE_MS);
  const memory = memoryOf(program);
  await program.stop();
  await until('the window to go', () => !showsOrange(machine));
  return { time: milliseconds, memory };
}

/** Both programs start in turns, so that a busy machine slows them alike, and the best of each counts. */
async function measureStart(machine: Machine) {
  const ours: Start[] = [];
  const bare: Start[] = [];
  for (let round = 0; round < ROUNDS; ++round) {
    ours.push(await startOnce(machine, 'plivet'));
    bare.push(await startOnce(machine, 'bare_window'));
  }
  const best = (starts: Start[], figure: keyof Start) => Math.min(...starts.map((start) => start[figure]));
  report('start to a list of 5,000 mails, against a bare window', best(ours, 'time'), best(bare, 'time'), 'ms', 2);
  report('memory then, against a bare window', best(ours, 'memory'), best(bare, 'memory'), 'MiB', 1.5);
  return best(bare, 'memory');
}

/** Each reload is known to be over by the star that it puts on the newest mail, or takes off. */
async function reloadOften(page: Page) {
  for (let reload = 0; reload < 50; ++reload) {
    const starred = reload % 2 === 0;
    await page.invoke('set_star', { accountId: alice, uid: INBOX_SIZE, starred });
    await page.evaluate(() => dispatchEvent(new Event('plivet:mailbox-changed')));
    await until(
      'the reload',
      async () => (await page.findAll({ css: '.line [aria-label=Favoris]' })).length === Number(starred),
    );
  }
}

/** Runs in the page. Answers the script time of each key: React has drawn its changes once the microtasks are done. */
async function timeKeys(keys: string, inSearchField: boolean) {
  const field = document.querySelector<HTMLInputElement>('[role=search] input')!;
  const pause = (ms: number) => new Promise((done) => window.setTimeout(done, ms));
  if (inSearchField) field.focus();
  await pause(1000);

  const times = [];
  for (const key of keys) {
    const start = performance.now();
    if (inSearchField) {
      field.setRangeText(key, field.value.length, field.value.length);
      field.dispatchEvent(new Event('input', { bubbles: true }));
    } else {
      document.body.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
    }
    await new Promise<void>(queueMicrotask.bind(window));
    times.push(performance.now() - start);
    await pause(150);
  }
  return times;
}

const ninthDecile = (times: number[]) => times.toSorted((a, b) => a - b)[Math.floor(times.length * 0.9) - 1]!;

const [machine, mail, services] = await Promise.all([Machine.start(), MailServer.start(), Services.start()]);
try {
  await fillInbox(machine, mail, services);
  await machine.startDisplay();
  const bareMemory = await measureStart(machine);

  const { page, program } = await App.open(machine);
  await reloadOften(page);
  await setTimeout(SETTLE_MS);
  report('memory after 50 reloads, against a bare window', memoryOf(program), bareMemory, 'MiB', 1.5);

  const moves = await page.evaluate(timeKeys, 'j'.repeat(40), false);
  report('next mail by keyboard, 9 times in 10, against a frame', ninthDecile(moves), FRAME_MS, 'ms', 1);
  const keys = await page.evaluate(timeKeys, 'the linux kernel module', true);
  report('a key in the search field, 9 times in 10, against a frame', ninthDecile(keys), FRAME_MS, 'ms', 1);
} finally {
  services.stop();
  await Promise.all([machine.stop(), mail.stop()]);
}
