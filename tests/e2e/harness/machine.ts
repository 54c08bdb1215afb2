import { execFile } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { Program, repository, type Environment } from './program';
import { until } from './wait';

/** A user's session with nothing of the real one: its own home, bus and unlocked keyring. */
export class Machine {
  readonly home = mkdtempSync(join(tmpdir(), 'plivet-'));
  readonly database = join(this.home, '.local/share/com.brenholt.plivet/plivet.db');
  /** The screen's pixels, four bytes each, after a short header. */
  readonly screenFile = join(this.home, 'Xvfb_screen0');
  readonly env: Environment = {
    PATH: process.env.PATH!,
    HOME: this.home,
    XDG_RUNTIME_DIR: join(this.home, 'run'),
    LANG: 'C.UTF-8',
    LANGUAGE: 'fr_FR',
    TZ: 'Europe/Paris',
    NO_AT_BRIDGE: '1',
    GSETTINGS_BACKEND: 'memory',
    WEBKIT_DISABLE_DMABUF_RENDERER: '1',
  };
  private readonly programs: Program[] = [];
  private keyring?: Program;

  static async start() {
    const machine = new Machine();
    mkdirSync(machine.env.XDG_RUNTIME_DIR!, { mode: 0o700 });
    await machine.startBus();
    await machine.restartKeyring();
    return machine;
  }

  /** Starts a program that ends with the machine at the latest. */
  spawn(name: string, args: string[] = [], env: Environment = {}) {
    const program = new Program(name, args, { ...this.env, ...env });
    this.programs.push(program);
    return program;
  }

  /** Runs a program to its end and answers its output. Throws unless it succeeds. */
  async run(name: string, ...args: string[]) {
    const { stdout } = await promisify(execFile)(name, args, { env: this.env, cwd: this.home });
    return stdout.trim();
  }

  /** Runs SQL on Plivet's database, from another connection. */
  sql(statement: string) {
    return this.run('sqlite3', '-cmd', '.timeout 5000', this.database, statement);
  }

  callOnBus(name: string, path: string, method: string, ...args: string[]) {
    return this.run('gdbus', 'call', '--session', '-d', name, '-o', path, '-m', method, '--', ...args);
  }

  async waitOnBus(name: string) {
    await this.run('gdbus', 'wait', '--session', '--timeout', '30', name);
  }

  /** Starts the keyring afresh, and unlocked. */
  async restartKeyring() {
    await this.keyring?.stop();
    this.keyring = this.spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets']);
    this.keyring.child.stdin.end('test');
    await this.waitOnBus('org.freedesktop.secrets');
  }

  async lockKeyring() {
    const path = '/org/freedesktop/secrets';
    await this.callOnBus(
      'org.freedesktop.secrets',
      path,
      'org.freedesktop.Secret.Service.Lock',
      `['${path}/collection/login']`,
    );
  }

  /** Starts a screen with a window manager, unless the machine has one. */
  async startDisplay() {
    if (this.env.DISPLAY) return;
    const server = this.spawn('Xvfb', [
      '-displayfd',
      '1',
      '-screen',
      '0',
      '1440x960x24',
      '-nolisten',
      'tcp',
      '-noreset',
      '-fbdir',
      this.home,
    ]);
    this.env.DISPLAY = `:${await server.firstLine()}`;
    this.spawn('openbox');
    await until('the window manager', () => this.run('xdotool', 'get_num_desktops'));
  }

  /** Gives the desktop a notification area. Without one, closing the window quits. One that never answers
   * shows no icon. */
  async startTray({ answers = true } = {}) {
    const name = 'org.kde.StatusNotifierWatcher';
    this.spawn('dbus-test-tool', [answers ? 'echo' : 'black-hole', `--name=${name}`]);
    await this.waitOnBus(name);
  }

  /** Starts dunst, whose notifications `dunstctl` can press. */
  async startNotifications() {
    await this.startDisplay();
    const config = join(this.home, 'dunstrc');
    // Its menu is a program that reads the buttons and prints the chosen one.
    writeFileSync(
      config,
      `[global]\ndmenu = /bin/grep -F -f ${join(this.home, 'button')}\n[urgency_normal]\ntimeout = 0\n`,
    );
    this.spawn('dunst', ['-config', config]);
    await this.waitOnBus('org.freedesktop.Notifications');
  }

  /** Waits for a notification and presses one of its buttons. It stays on screen. */
  async pressInNotification(label: string) {
    await until('a notification', async () => Number(await this.run('dunstctl', 'count', 'displayed')));
    writeFileSync(join(this.home, 'button'), label);
    await this.run('dunstctl', 'context');
  }

  /** Closes the notifications on screen, and answers all that were ever shown, oldest first. */
  async notifications() {
    await this.run('dunstctl', 'close-all');
    // Not `dunstctl history`, which needs systemd's busctl.
    const history = await this.run(
      'dbus-send',
      '--print-reply',
      '--dest=org.freedesktop.Notifications',
      '/org/freedesktop/Notifications',
      'org.dunstproject.cmd0.NotificationListHistory',
    );
    const values = (key: string) =>
      [...history.matchAll(new RegExp(`string "${key}"\\s+variant\\s+string "(.*?)"\\n\\s+\\)`, 'gs'))].map(
        (match) => match[1],
      );
    const bodies = values('body');
    return values('summary')
      .map((title, index) => ({ title, body: bodies[index] }))
      .reverse();
  }

  /** What Plivet's processes wrote on standard error. */
  diagnostics() {
    return this.programs
      .filter((program) => program.name.includes('plivet'))
      .map((program) => program.errors)
      .join('');
  }

  async stop() {
    // The screen is asked politely, so that it removes its socket.
    for (const program of this.programs.reverse()) await program.stop(program.name === 'Xvfb' ? 'SIGTERM' : 'SIGKILL');
    rmSync(this.home, { recursive: true, force: true, maxRetries: 5 });
  }

  private async startBus() {
    const config = join(repository, 'tests/support/private_bus.conf');
    const address = `unix:path=${this.env.XDG_RUNTIME_DIR}/bus`;
    await this.spawn('dbus-daemon', [
      '--nofork',
      '--print-address',
      '--config-file',
      config,
      '--address',
      address,
    ]).firstLine();
    this.env.DBUS_SESSION_BUS_ADDRESS = address;
  }
}
