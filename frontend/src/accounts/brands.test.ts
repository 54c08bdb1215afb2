import { expect, test } from 'vitest';
import { testAccount } from '../testing/accounts';
import { accountBrand } from './brands';

test.each([
  ['lea@orange.fr', 'imap.orange.fr', 'Orange'],
  ['lea@wanadoo.fr', 'imap.orange.fr', 'Orange'],
  ['lea@gmail.com', 'imap.gmail.com', 'Gmail'],
  ['lea@hotmail.fr', 'outlook.office365.com', 'Outlook'],
  ['lea@live.fr', 'imap-mail.outlook.com', 'Outlook'],
  ['lea@me.com', 'imap.mail.me.com', 'iCloud'],
  ['lea@protonmail.com', '127.0.0.1', 'Proton Mail'],
  ['lea@atelier.fr', 'ssl0.ovh.net', 'OVHcloud'],
  ['lea@orangerie.fr', 'mail.orangerie.fr', undefined],
  ['lea@gandini.it', 'imap.gandini.it', undefined],
  ['lea@protonique.fr', 'mail.protonique.fr', undefined],
  ['lea@olive.fr', 'imap.olive.fr', undefined],
])('%s on %s goes by the brand %s', (email, host, brand) => {
  const account = testAccount(email);
  expect(accountBrand({ ...account, imap: { ...account.imap, host } })?.name).toBe(brand);
});
