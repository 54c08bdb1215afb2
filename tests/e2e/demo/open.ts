// `make demo`: opens the demonstration on the user's own screen, and removes it when the window closes.

import { homedir } from 'node:os';
import { join, resolve } from 'node:path';
import { toArguments } from '../harness/options';
import { binary } from '../harness/program';
import { startDemo } from './demo';

const { DISPLAY, XAUTHORITY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR = '' } = process.env;

// The profile has a home and a runtime folder of its own, so the screen is named by whole paths.
const screen = {
  ...(DISPLAY && { DISPLAY, XAUTHORITY: XAUTHORITY ?? join(homedir(), '.Xauthority') }),
  ...(WAYLAND_DISPLAY && { WAYLAND_DISPLAY: resolve(XDG_RUNTIME_DIR, WAYLAND_DISPLAY) }),
};

const { machine, services, stop } = await startDemo();
console.log('The mail is made up, a scripted stand-in plays the model, and nothing leaves this computer.');

const window = machine.spawn(binary('plivet-automated'), toArguments({ services }), screen);
// The window also reports each file that the page fetches: only what it would open concerns the user.
window.onLine((line) => {
  const { open } = JSON.parse(line) as { open?: string };
  if (open !== undefined) console.log(`Plivet would open ${open}`);
});
// The server that runs this script ends the process at a SIGTERM, before the profile and its bus are removed.
process.removeAllListeners('SIGTERM');
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) process.on(signal, () => void window.stop());

const code = await window.exited;
if (code) console.error(window.errors);
await stop();
process.exit(code ?? 0);
