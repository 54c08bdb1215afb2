import { test as base } from 'vitest';
import { Machine } from './machine';
import { Services } from './services';

/** A test that may ask for a fresh machine and for stand-ins of the outside services. Both end with it. */
export const test = base.extend<{ machine: Machine; services: Services }>({
  async machine({ task }, use) {
    const machine = await Machine.start();
    await use(machine);
    if (task.result?.state === 'fail') console.error(machine.diagnostics());
    await machine.stop();
  },
  async services({}, use) {
    const services = await Services.start();
    await use(services);
    services.stop();
  },
});
