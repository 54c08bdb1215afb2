import { createServer, type AddressInfo } from 'node:net';
import { setTimeout } from 'node:timers/promises';

type Falsy = false | null | undefined | '' | 0;

/** Tries until the probe answers something truthy without throwing, and answers that. */
export async function until<T>(what: string, probe: () => T | Falsy | Promise<T | Falsy>, limit = 30_000): Promise<T> {
  const end = Date.now() + limit;
  let cause: unknown;
  do {
    try {
      const found = await probe();
      if (found) return found;
    } catch (error) {
      cause = error;
    }
    await setTimeout(25);
  } while (Date.now() < end);
  throw new Error(`Gave up waiting for ${what}`, { cause });
}

export async function freePort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((listening) => server.listen(0, '127.0.0.1', listening));
  const { port } = server.address() as AddressInfo;
  await new Promise((closed) => server.close(closed));
  return port;
}
