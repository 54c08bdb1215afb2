import { readFileSync } from 'node:fs';
import { expect, test } from 'vitest';
import type { Host } from './host';

const SCRIPT = readFileSync('../src/app/desktop/texts/bridge.js', 'utf8');

/** The script that the native window gives the page, run over a stand-in for the window's message handler. */
function nativeBridge() {
  const replies: ((reply: string) => void)[] = [];
  const page: Record<string, unknown> = {
    webkit: {
      messageHandlers: {
        native: { postMessage: () => new Promise<string>((resolve) => replies.push(resolve)) },
      },
    },
  };
  const install = new Function('window', 'addEventListener', 'removeEventListener', `return (${SCRIPT})`);
  install(
    page,
    () => {},
    () => {},
  )('token');
  const handOver = page.__plivetAnswer as (answer: { id: string; value: unknown }) => void;
  return { host: page.__PLIVET__ as Host, replies, handOver };
}

const runPending = async () => {
  for (let turn = 0; turn < 20; turn++) await Promise.resolve();
};

/** What each call has answered once everything already under way has run. */
async function settled(calls: Promise<unknown>[]) {
  const answers: unknown[] = calls.map(() => 'waiting');
  calls.forEach((call, i) => void call.then((value) => (answers[i] = value)));
  await runPending();
  return answers;
}

test('a long answer reaches its call whether its reply or its value comes first, and one after it follows', async () => {
  for (const valueFirst of [true, false]) {
    const { host, replies, handOver } = nativeBridge();
    const calls = [host.invoke('check_update'), host.invoke('list_accounts')];
    if (valueFirst) handOver({ id: 'a1', value: { latest: '2.0.0' } });
    replies[0]!('#a1');
    replies[1]!('[]');
    await runPending();
    if (!valueFirst) handOver({ id: 'a1', value: { latest: '2.0.0' } });
    expect(await settled(calls), valueFirst ? 'value first' : 'reply first').toEqual([{ latest: '2.0.0' }, []]);
  }
});
