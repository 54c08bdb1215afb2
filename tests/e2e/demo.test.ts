import { expect, onTestFinished, test } from 'vitest';
import { startDemo } from './demo/demo';
import { App, button, listedSubjects } from './harness';

test('the demonstration opens on a sorted inbox', async () => {
  const { machine, services, stop } = await startDemo();
  onTestFinished(stop);
  const { page } = await App.open(machine, { services });
  await expect.poll(() => listedSubjects(page)).toContain('RE: Bibliothèque sur mesure');
  await page.find(button('Trier'));
});
