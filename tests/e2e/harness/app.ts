import { Drive } from './drive';
import type { Machine } from './machine';
import type { MailServer } from './mail';
import { toArguments, type Options } from './options';
import { Page } from './page';
import { binary, type Program } from './program';
import { freePort, until } from './wait';
import { WebDriver } from './webdriver';

const NAME = 'com.brenholt.plivet';
const BUS = 'org.freedesktop.DBus';

/** The desktop application in a real window, through plivet-automated. */
export class App {
  page!: Page;
  private driver?: Program;

  private constructor(
    private readonly machine: Machine,
    readonly program: Program,
    private readonly inspector: string,
  ) {}

  static async open(machine: Machine, options: Options = {}) {
    await machine.startDisplay();
    const { program, inspector } = await App.start(machine, options);
    const app = new App(machine, program, inspector);
    const page = await app.reconnect();
    await until('the page', () => page.evaluate(() => document.querySelector('#root > *') !== null));
    return app;
  }

  /**
   * Starts the program with its page open to a driver. The port may be taken between its choice and the window's
   * start, by another test's window among others, whose page the driver would then reach: the program is started
   * again on another.
   */
  private static async start(machine: Machine, options: Options) {
    for (let attempt = 1; ; ++attempt) {
      const inspector = `127.0.0.1:${await freePort()}`;
      const program = machine.spawn(binary('plivet-automated'), toArguments(options), {
        WEBKIT_INSPECTOR_SERVER: inspector,
      });
      await machine.waitOnBus(NAME);
      // This is answered only once the application handles events, by then after the window has opened.
      await machine.callOnBus(NAME, '/com/brenholt/plivet', 'org.gtk.Actions.List');
      if (!program.errors.includes('Failed to start remote inspector server')) return { program, inspector };
      await program.stop();
      // Until then the next start would take it for a Plivet that runs already.
      await until('the name to be free', async () =>
        (
          await machine.callOnBus(BUS, '/org/freedesktop/DBus', 'org.freedesktop.DBus.NameHasOwner', `'${NAME}'`)
        ).includes('false'),
      );
      if (attempt === 3) throw new Error(`No port was free for the page's inspector: ${program.errors}`);
    }
  }

  /** Drives the window in a new session, as one ends with the process that drew the page. */
  async reconnect() {
    await this.disconnect();
    const port = await freePort();
    this.driver = this.machine.spawn('WebKitWebDriver', [`--port=${port}`, `--target=${this.inspector}`]);
    this.page = new Page(await WebDriver.connect(port));
    return this.page;
  }

  async disconnect() {
    await this.driver?.stop();
  }

  /** Opens past the first-start guide: Alice's account and the scripted model's key are already there. */
  static async openSignedIn(machine: Machine, mail: MailServer, options: Options = {}) {
    await (await Drive.signedIn(machine, mail)).close();
    return App.open(machine, options);
  }

  /** The addresses and files handed to the default programs so far. */
  opened(): string[] {
    return this.lines().flatMap((line) => line.open ?? []);
  }

  /** The paths that the window fetched from the application's own scheme so far, in order. */
  served(): string[] {
    return this.lines().flatMap((line) => line.served ?? []);
  }

  private lines() {
    return this.program.lines.map((line) => JSON.parse(line) as { open?: string; served?: string });
  }
}
