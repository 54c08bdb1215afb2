import { button, type Page } from './page';

/** Opens "Nouveau mail" and fills it in, leaving it unsent. */
export async function writeNewMail(page: Page, { to, subject, text }: { to: string; subject: string; text: string }) {
  await page.click(button('Nouveau mail'));
  await (await page.find({ role: 'combobox', name: 'À' })).type(to);
  await page.fill('Objet', subject);
  await page.fill('Message', text);
}
