import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { onTestFinished } from 'vitest';
import type { Machine } from './machine';
import { binary } from './program';

/** An outside agent: the official MCP client on the shipped program. It ends with the test. */
export class Agent {
  /** The tools that have answered without an error. */
  readonly used = new Set<string>();

  private constructor(readonly client: Client) {}

  /** As agents do, it passes on next to nothing of the session's environment: no display, no bus address. */
  static async start(machine: Machine, server = { command: binary('plivet'), args: ['--mcp'] }) {
    const client = new Client({ name: 'test', version: '1' });
    const env = { HOME: machine.home, XDG_RUNTIME_DIR: machine.env.XDG_RUNTIME_DIR!, TZ: machine.env.TZ! };
    await client.connect(new StdioClientTransport({ ...server, env, cwd: '/' }));
    onTestFinished(() => client.close());
    return new Agent(client);
  }

  /** Takes the name without "plivet_". Answers the tool's text, or rejects with it. */
  async call(tool: string, args: Record<string, unknown> = {}) {
    const name = `plivet_${tool}`;
    const result = await this.client.callTool({ name, arguments: args });
    const [{ text }] = result.content as [{ text: string }];
    if (result.isError) throw new Error(text);
    this.used.add(name);
    return text;
  }

  async json(tool: string, args: object = {}) {
    return JSON.parse(await this.call(tool, { ...args, response_format: 'json' }));
  }

  /** Runs a program in code mode, and answers its value. */
  async run(code: string) {
    const answer = await this.call('run_code', { code });
    return JSON.parse(/^Résultat :\n([^]*)\n\n\[\d+ appel\(s\) à Plivet\]$/.exec(answer)![1]!);
  }
}
