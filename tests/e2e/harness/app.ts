import { Drive } from './drive';
import type { Machine } from './machine';
import type { MailServer } from './mail';
import { toArguments, type Options } from './options';
import { Page } from './page';
import { binary, type Program } from './program';
import { freePort, until } from './wait';
import { WebDriver } from './webdriver';

/** The desktop application in a real window, through plivet-automated. */
export class App {
  private constructor(
    readonly program: Program,
    readonly driver: Program,
    readonly page: Page,
  ) {}

  static async open(machine: Machine, options: Options = {}) {
    await machine.startDisplay();
    const target = `127.0.0.1:${await freePort()}`;
    const program = machine.spawn(binary('plivet-automated'), toArguments(options), {
      WEBKIT_INSPECTOR_SERVER: target,
    });
    await machine.waitOnBus('com.brenholt.plivet');
    // This is answered only once the application handles events.
    await machine.callOnBus('com.brenholt.plivet', '/com/brenholt/plivet', 'org.gtk.Actions.List');

    const port = await freePort();
    const driver = machine.spawn('WebKitWebDriver', [`--port=${port}`, `--target=${target}`]);
    const page = new Page(await WebDriver.connect(port));
    await until('the page', () => page.evaluate(() => document.querySelector('#root > *') !== null));
    return new App(program, driver, page);
  }

  /** Opens past the first-start guide: Alice's account and the scripted model's key are already there. */
  static async openSignedIn(machine: Machine, mail: MailServer, options: Options = {}) {
    await (await Drive.signedIn(machine, mail)).close();
    return App.open(machine, options);
  }

  /** The addresses and files handed to the default programs so far. */
  opened(): string[] {
    return this.program.lines.map((line) => JSON.parse(line).open);
  }
}
