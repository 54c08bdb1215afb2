import { expect } from 'vitest';
import { alice, App, button, test, until } from './harness';

test('a new mail shows up with a notification whose buttons file, open and delete it', async ({ machine, mail }) => {
  await machine.startNotifications();
  const { page } = await App.openSignedIn(machine, mail);
  await page.click(button('À vérifier'));

  async function receive(subject: string) {
    await machine.run('dunstctl', 'close-all');
    await until('the watcher', () => mail.isWatched());
    await mail.deliver([{ subject }]);
    await page.find({ text: subject });
  }

  await receive('Amende');
  await machine.pressInNotification('Ranger dans Important');
  await expect
    .poll(() => page.invoke('list_messages', { accountId: alice, limit: 10 }))
    .toMatchObject([{ choice: { folder_id: expect.any(String) } }]);

  await receive('Devis');
  await machine.run('xdotool', 'search', '--onlyvisible', '--name', 'Plivet', 'windowminimize');
  await machine.pressInNotification('Ouvrir');
  await page.find({ role: 'heading', name: 'Devis' });
  await expect.poll(() => machine.run('xdotool', 'getwindowfocus', 'getwindowname')).toContain('Plivet');

  await receive('Publicité');
  await machine.pressInNotification('Corbeille');
  await page.waitUntilGone({ text: 'Publicité' });
  await expect.poll(() => mail.stored('Trash')).toHaveLength(1);
  expect(mail.stored('INBOX')).toHaveLength(2);

  const shown = ['Amende', 'Devis', 'Publicité'].map((body) => ({ title: 'Bob', body }));
  expect(await machine.notifications()).toEqual(shown);
});
