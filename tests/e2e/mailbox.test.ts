import { expect } from 'vitest';
import { App, test, type Page } from './harness';

const button = (name: string | RegExp) => ({ role: 'button', name });

const subjects = (page: Page) =>
  page.evaluate(() => Array.from(document.querySelectorAll('.line-subject'), (subject) => subject.textContent));

test('a pass sorts the inbox', async ({ machine, mail, services, model }) => {
  await mail.deliver([{ subject: 'Devis pour l’été' }]);
  model.sorts([{ subject: 'Devis', category: 'quote_request', importance: 'high' }]);
  const { page } = await App.openSignedIn(machine, mail, { services });
  await page.click(button('Relever et trier'));
  await expect.poll(() => subjects(page)).toEqual(['Devis pour l’été']);
});
