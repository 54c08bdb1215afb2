import { randomBytes } from 'node:crypto';
import { expect } from 'vitest';
import { alice, bob, Drive, test, until } from './harness';

const letter = { account_id: alice, to: bob, subject: 'Devis', body: 'Bonjour' };

test('a mail at the attachment limit arrives whole and is filed once', async ({ machine, mail }) => {
  const drive = new Drive(machine);
  await drive.invoke('add_account', mail.signIn());
  const data = randomBytes(18 << 20).toString('base64');
  expect(await drive.invoke('compose_send', { mail: { ...letter, files: [{ name: 'plans.zip', data }] } })).toBe(bob);

  await until('the copy', () => drive.events('mail-filed').length);
  const whole = (raw: string) => raw.replace(/\s/g, '').includes(data);
  expect(mail.stored('INBOX', bob).map(whole)).toEqual([true]);
  expect(mail.stored('Sent').map(whole)).toEqual([true]);
});

test('a scheduled mail that a killed process was sending is not sent again', async ({ machine, mail }) => {
  const first = new Drive(machine);
  await first.invoke('add_account', mail.signIn());
  await first.invoke('schedule_mail', { mail: letter, sendAt: new Date().toISOString() });
  await first.close();

  // The row stays claimed for seconds after the delivery, while Plivet waits for a copy in Sent.
  const killed = new Drive(machine, { background: true });
  await until('the delivery', () => mail.stored('INBOX', bob).length);
  await killed.program.stop('SIGKILL');

  const next = new Drive(machine, { background: true });
  await until('the change', () => next.events('scheduled-changed').length);
  expect(await next.invoke('list_scheduled')).toMatchObject([{ error: expect.stringContaining('peut-être parti') }]);
  await next.invoke('cancel_scheduled', { id: 1 });
  await next.close();
  expect(mail.stored('INBOX', bob)).toHaveLength(1);
});
