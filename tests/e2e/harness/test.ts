import { test as base } from 'vitest';
import { Machine } from './machine';
import { MailServer } from './mail';
import { ScriptedModel } from './model';
import { Services } from './services';

/** A test that may ask for a fresh machine, a mail server and stand-ins of the outside services. All end with it. */
export const test = base.extend<{ machine: Machine; mail: MailServer; services: Services; model: ScriptedModel }>({
  async machine({ task }, use) {
    const machine = await Machine.start();
    await use(machine);
    if (task.result?.state === 'fail') console.error(machine.diagnostics());
    await machine.stop();
  },
  async mail({}, use) {
    const mail = await MailServer.start();
    await use(mail);
    await mail.stop();
  },
  async services({}, use) {
    const services = await Services.start();
    await use(services);
    services.stop();
  },
  model: ({ services }, use) => use(new ScriptedModel(services)),
});
