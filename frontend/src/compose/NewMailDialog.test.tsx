import { render, screen } from '@testing-library/react';
import { expect, test } from 'vitest';
import type { AccountConfig } from '../bridge';
import { makeRow, WORK } from '../bridge/demo/rows';
import { t } from '../i18n';
import { fakeHost } from '../testing/fakeHost';
import { NewMailDialog } from './NewMailDialog';
import type { MailOrigin } from './newMail';

const account = { id: WORK, email: 'camille@example.org' } as AccountConfig;

// Signed for new mail and not for replies, which is what a forward counts as when it leaves.
test.each([
  ['a new mail', undefined, 'sig.title'],
  ['a forward', { kind: 'forward', row: makeRow() }, 'sig.without'],
] as const)('the signature strip of %s says whether it will leave signed', async (_, origin, shown) => {
  fakeHost({ get_signature: () => ({ html: 'Camille', text: 'Camille', new_mail: true, replies: false }) });
  render(<NewMailDialog accounts={[account]} accountId={WORK} origin={origin as MailOrigin} onClose={() => {}} />);
  expect(await screen.findByText(t(shown))).toBeTruthy();
});
