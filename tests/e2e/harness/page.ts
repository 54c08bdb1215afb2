import { locate, type Criteria } from './locate';
import { until } from './wait';
import type { WebDriver } from './webdriver';

/** Keys for `type` and `press`. */
export const Key = {
  backspace: '\uE003',
  tab: '\uE004',
  enter: '\uE007',
  shift: '\uE008',
  control: '\uE009',
  escape: '\uE00C',
  up: '\uE013',
  down: '\uE015',
  delete: '\uE017',
};

/** A `name` given as a text must match whole, and a `text` may be a part. Only `css` finds hidden elements. */
export interface Query {
  role?: string;
  name?: string | RegExp;
  text?: string | RegExp;
  css?: string;
}

export const button = (name: string | RegExp): Query => ({ role: 'button', name });
export const menuItem = (name: string): Query => ({ role: 'menuitem', name });

type Reference = Record<string, string>;

function toCriteria({ name, text, ...rest }: Query): Criteria {
  const pattern = (wanted: string | RegExp, anchored: boolean): [string, string] => {
    if (wanted instanceof RegExp) return [wanted.source, wanted.flags];
    const literal = wanted.replace(/[\\^$.*+?()[\]{}|]/g, '\\$&').replace(/\s+/g, ' ');
    return [anchored ? `^${literal}$` : literal, ''];
  };
  return { ...rest, name: name ? pattern(name, true) : undefined, text: text ? pattern(text, false) : undefined };
}

const describe = (query: Query) => Object.values(query).join(' ');

/** Finds elements, in the whole page or inside one of them. */
abstract class Scope {
  constructor(
    protected readonly driver: WebDriver,
    protected readonly reference: Reference | null,
  ) {}

  /** What matches just now. */
  async findAll(query: Query): Promise<Element[]> {
    const found = await this.driver.post<Reference[]>('/execute/sync', {
      script: `return (${locate})(...arguments)`,
      args: [this.reference, toCriteria(query)],
    });
    return found.map((reference) => new Element(this.driver, reference));
  }

  /** Waits for the first match. */
  find(query: Query): Promise<Element> {
    return until(describe(query), async () => (await this.findAll(query))[0]);
  }

  async waitUntilGone(query: Query) {
    await until(`${describe(query)} to go`, async () => (await this.findAll(query)).length === 0);
  }

  /** Waits until a match can be clicked. */
  async click(query: Query) {
    await until(`a click on ${describe(query)}`, async () => {
      const [element] = await this.findAll(query);
      return element && (await element.isEnabled()) && element.press().then(() => true);
    });
  }

  /** Clicks a point given from an element's centre or the page's corner. This also reaches into a scriptless frame. */
  async pressAt(x: number, y: number, button = 0) {
    const actions = [
      { type: 'pointerMove', origin: this.reference ?? 'viewport', x, y },
      { type: 'pointerDown', button },
      { type: 'pointerUp', button },
    ];
    await this.driver.post('/actions', { actions: [{ type: 'pointer', id: 'mouse', actions }] });
  }

  /** Replaces what the field of this name holds. */
  async fill(name: string | RegExp, text: string) {
    const field = await this.find({ role: 'textbox', name });
    await until(`${name} to take keys`, () => field.type(`${Key.control}a`).then(() => true));
    await field.type(text || Key.backspace);
  }
}

export class Element extends Scope {
  private get path() {
    return `/element/${Object.values(this.reference!)[0]}`;
  }

  text = () => this.driver.get<string>(`${this.path}/property/innerText`);
  value = () => this.driver.get<string>(`${this.path}/property/value`);
  attribute = (name: string) => this.driver.get<string | null>(`${this.path}/attribute/${name}`);
  /** A busy button is only marked disabled, and keeps the focus, but a press does nothing. */
  isEnabled = async () =>
    (await this.driver.get<boolean>(`${this.path}/enabled`)) && (await this.attribute('aria-disabled')) !== 'true';
  press = () => this.driver.post<void>(`${this.path}/click`);
  /** On a file input, the text is the path of the file to choose. */
  type = (text: string) => this.driver.post<void>(`${this.path}/value`, { text });
  rightClick = () => this.pressAt(0, 0, 2);
}

export class Page extends Scope {
  constructor(driver: WebDriver) {
    super(driver, null);
  }

  /** Runs a function in the page. It may use nothing outside itself but its arguments. */
  async evaluate<Args extends unknown[], T>(script: (...args: Args) => T, ...args: Args): Promise<Awaited<T>> {
    const { value, error } = await this.driver.post<{ value: Awaited<T>; error?: string }>('/execute/async', {
      script: `const [args, done] = arguments;
        (async () => (${script})(...args))().then((value) => done({ value }), (error) => done({ error: String(error) }));`,
      args: [args],
    });
    if (error !== undefined) throw new Error(error);
    return value;
  }

  /** Calls a command as the page does. Rejects with an Error that holds the command's sentence. */
  invoke<T = unknown>(command: string, args: object = {}) {
    return this.evaluate((command, args) => window.__PLIVET__!.invoke(command, args), command, args) as Promise<T>;
  }

  /** Holds these keys down together, wherever the focus is. */
  async press(...keys: string[]) {
    const actions = [
      ...keys.map((value) => ({ type: 'keyDown', value })),
      ...keys.toReversed().map((value) => ({ type: 'keyUp', value })),
    ];
    await this.driver.post('/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  /** Gives the window this inner size, as a user dragging its edge would. */
  resize = (width: number, height: number) => this.driver.post<void>('/window/rect', { width, height });

  url = () => this.driver.get<string>('/url');
  goTo = (url: string) => this.driver.post<void>('/url', { url });
  reload = () => this.driver.post<void>('/refresh');
}
