import { expect } from 'vitest';
import { Drive, test, until } from './harness';

test('a linked bot is listened to again at the next start', async ({ machine, services }) => {
  const accepted = (result: unknown) => ({ body: { ok: true, result } });
  const texts: string[] = [];
  let updates: { update_id: number; message: object }[] = [];
  const write = (update_id: number, text: string) => updates.push({ update_id, message: { chat: { id: 7 }, text } });
  services.on('/bot1:a/', accepted({ username: 'mon_robot' }));
  services.on('/sendMessage', ({ body }) => accepted(texts.push(JSON.parse(body).text)));
  services.on('/getUpdates', async ({ body }) => {
    const { offset, timeout } = JSON.parse(body);
    updates = updates.filter((update) => update.update_id >= offset);
    if (timeout) await until('a message', () => updates.length).catch(() => {});
    return accepted(updates);
  });

  const first = new Drive(machine, { services });
  const linked = first.invoke('telegram_link', { token: '1:a' });
  await until('the bot', () => first.events('telegram-bot').length);
  const status = await first.invoke<{ telegram: { start_code: string } }>('assistant_status');
  write(1, `/start ${status.telegram.start_code}`);
  expect(await linked).toBe('mon_robot');
  expect(await first.close()).toBe(0);

  const second = new Drive(machine, { services, background: true });
  write(2, 'fais le point');
  await expect.poll(() => texts.slice(1)).toEqual(['Plivet · ta boîte est vide.']);
  expect(await second.invoke('run_pass_now')).toBeNull();
  expect(await second.close()).toBe(0);
});
