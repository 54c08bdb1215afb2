import type { Services } from './services';

export interface Options {
  services?: Services;
  /** The maker's settings, as src/base/maker.hpp names them. */
  maker?: Record<string, string>;
}

// Without stand-ins, requests go to a closed port: a test never reaches the outside.
const nowhere = 'http://127.0.0.1:9';

export function toArguments({ services, maker = {} }: Options) {
  return ['--services', services?.url ?? nowhere, '--maker', JSON.stringify(maker)];
}
