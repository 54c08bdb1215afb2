import { App } from './app';
import { Drive } from './drive';
import type { Machine } from './machine';
import type { MailServer } from './mail';
import type { Options } from './options';
import type { Page } from './page';

/** Opens the window on Alice's inbox, already fetched and sorted by the scripted model. */
export async function openSortedInbox(machine: Machine, mail: MailServer, options: Options) {
  const drive = await Drive.signedIn(machine, mail, options);
  await drive.sortInbox();
  await drive.close();
  return App.open(machine, options);
}

/** The subjects that the mail list shows, from the top. */
export const listedSubjects = (page: Page) =>
  page.evaluate(() => Array.from(document.querySelectorAll('.line-subject'), (subject) => subject.textContent));
