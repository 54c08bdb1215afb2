import { createServer, type IncomingHttpHeaders } from 'node:http';
import type { AddressInfo } from 'node:net';
import { text } from 'node:stream/consumers';

export interface Request {
  method: string;
  /** "/HOST/PATH?QUERY" */
  target: string;
  headers: IncomingHttpHeaders;
  body: string;
}

export interface Response {
  status?: number;
  headers?: Record<string, string>;
  /** Anything but a text or a buffer is sent as JSON. */
  body?: unknown;
}

type Handler = (request: Request) => Response | Promise<Response>;

/** Plays every outside service: a request for https://HOST/PATH arrives here as /HOST/PATH. */
export class Services {
  readonly requests: Request[] = [];
  private readonly routes: [piece: string, handler: Handler][] = [];
  private readonly server = createServer(async (incoming, outgoing) => {
    const request = {
      method: incoming.method!,
      target: incoming.url!,
      headers: incoming.headers,
      body: await text(incoming),
    };
    this.requests.push(request);
    const route = this.routes.findLast(([piece]) => request.target.includes(piece));
    const { status = 200, headers = {}, body = '' } = route ? await route[1](request) : ({ status: 404 } as Response);
    outgoing.statusCode = status;
    for (const [name, value] of Object.entries(headers)) outgoing.setHeader(name, value);
    outgoing.end(typeof body === 'string' || Buffer.isBuffer(body) ? body : JSON.stringify(body));
  });

  static async start() {
    const services = new Services();
    await new Promise<void>((listening) => services.server.listen(0, '127.0.0.1', listening));
    return services;
  }

  get url() {
    return `http://127.0.0.1:${(this.server.address() as AddressInfo).port}`;
  }

  /** Answers the requests whose target holds this text. The latest route wins, and the rest get 404. */
  on(piece: string, answer: Handler | Response) {
    this.routes.push([piece, typeof answer === 'function' ? answer : () => answer]);
  }

  stop() {
    this.server.close().closeAllConnections();
  }
}
