import { until } from './wait';

async function request(method: string, url: string, body?: object) {
  const response = await fetch(url, { method, body: body && JSON.stringify(body) });
  const { value } = await response.json();
  if (!response.ok) throw new Error(`${value.error}: ${value.message}`);
  return value;
}

/** One session of the W3C WebDriver protocol. */
export class WebDriver {
  private constructor(private readonly session: string) {}

  static async connect(port: number) {
    const url = `http://127.0.0.1:${port}/session`;
    const { sessionId } = await until('a WebDriver session', () => request('POST', url, { capabilities: {} }));
    return new WebDriver(`${url}/${sessionId}`);
  }

  get<T>(path: string): Promise<T> {
    return request('GET', this.session + path);
  }

  post<T>(path: string, body: object = {}): Promise<T> {
    return request('POST', this.session + path, body);
  }
}
