import { connect, createServer, type AddressInfo, type Server, type Socket } from 'node:net';

/** Stands between Plivet and its servers, to count what passes and to cut it. */
export class Relay {
  /** Called with each packet, whichever way it goes, before it is passed on. */
  onPacket = () => {};
  private readonly servers: Server[] = [];
  private readonly sockets = new Set<Socket>();

  /** Answers a new loopback port that leads to this one. */
  async to(port: number) {
    const server = createServer({ noDelay: true }, (client) => {
      const upstream = connect({ port, host: '127.0.0.1', noDelay: true });
      this.forward(client, upstream);
      this.forward(upstream, client);
    });
    this.servers.push(server);
    await new Promise<void>((listening) => server.listen(0, '127.0.0.1', listening));
    return (server.address() as AddressInfo).port;
  }

  /** Drops every open connection. New ones are still accepted. */
  cut() {
    for (const socket of this.sockets) socket.destroy();
  }

  stop() {
    for (const server of this.servers) server.close();
    this.cut();
  }

  private forward(from: Socket, to: Socket) {
    this.sockets.add(from);
    from.on('data', (packet) => {
      this.onPacket();
      if (!to.destroyed) to.write(packet);
    });
    from.on('error', () => to.destroy());
    from.on('close', () => {
      this.sockets.delete(from);
      to.end();
    });
  }
}
