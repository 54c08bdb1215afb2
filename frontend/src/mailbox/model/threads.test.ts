import { expect, test } from 'vitest';
import type { EmailMessage } from '../../bridge';
import { makeRow, sortedAs } from '../../bridge/demo/rows';
import { DAY } from '../../lib/dates';
import { sortIntoBuckets } from './lines';
import { groupThreads } from './threads';

const anna = { name: null, email: 'anna@example.org' };
const dated = (day: number) => new Date(day * DAY).toISOString();

type Mail = [day: number, subject: string, more?: Partial<EmailMessage> & { mine?: boolean; uid?: number }];
const mine = { mine: true };

/** Each conversation as the uids of its mails, by default their positions in the case. */
function conversations(mails: Mail[]) {
  const rows = mails.map(([day, subject, { mine, uid, ...more } = {}], position) =>
    makeRow(
      { subject, date: dated(day), ...(mine ? { to: [anna] } : { from: anna }), ...more },
      { uid: uid ?? position, from_me: !!mine },
    ),
  );
  const threads = groupThreads(
    rows.filter((row) => !row.from_me),
    rows.filter((row) => row.from_me),
  );
  return threads.map(({ messages }) => messages.map(({ row }) => row.uid).join('')).join(' ');
}

test.each<[string, Mail[], string]>([
  [
    'a reply by Message-ID',
    [
      [1, 'a', { message_id: 'x' }],
      [90, 'b', { in_reply_to: 'x' }],
    ],
    '01',
  ],
  [
    'two replies to a mail that is not listed',
    [
      [1, 'a', { references: ['x'] }],
      [2, 'b', { references: ['x'] }],
    ],
    '01',
  ],
  [
    'never across accounts',
    [
      [1, 'Devis', { message_id: 'x' }],
      [2, 'Re: Devis', { in_reply_to: 'x', account_id: 'other' }],
    ],
    '1 0',
  ],
  [
    'stacked prefixes, case and blanks',
    [
      [1, 'Facture 2024-118'],
      [2, 'TR : Ré[2]: facture  2024-118'],
    ],
    '01',
  ],
  [
    'a reply prefix and subject with their accents written as marks',
    [
      [1, 'Résumé du chantier'],
      [2, 'Re\u0301: Re\u0301sume\u0301 du chantier'],
    ],
    '01',
  ],
  [
    'a reply within the same second, listed newest first',
    [
      [1, 'Re: Devis', { in_reply_to: 'x', uid: 8 }],
      [1, 'Devis', { message_id: 'x', uid: 7 }],
    ],
    '78',
  ],
  [
    'two plain mails of one subject',
    [
      [1, 'Relevé'],
      [2, 'Relevé'],
    ],
    '1 0',
  ],
  [
    'a reply gathers the plain mails on both sides',
    [
      [1, 'Devis'],
      [2, 'Devis'],
      [3, 'Devis', mine],
      [4, 'Devis'],
    ],
    '0123',
  ],
  [
    '45 days apart',
    [
      [1, 'Devis'],
      [46, 'Re: Devis'],
    ],
    '1 0',
  ],
  [
    'another sender',
    [
      [1, 'Devis'],
      [2, 'Re: Devis', { from: { name: null, email: 'bob@example.org' } }],
    ],
    '1 0',
  ],
  [
    'a subject too short to tell',
    [
      [1, 'Ok'],
      [2, 'Re: Ok'],
    ],
    '1 0',
  ],
  [
    'a subject too short to tell, in characters beyond U+FFFF',
    [
      [1, '🎂🎉'],
      [2, 'Re: 🎂🎉'],
    ],
    '1 0',
  ],
  [
    'an order number in the answer',
    [
      [1, 'Commande A-4471', mine],
      [3, 'Expédition (a-4471)'],
    ],
    '01',
  ],
  [
    'an order number before my mail',
    [
      [1, 'Expédition A-4471'],
      [3, 'Commande A-4471', mine],
    ],
    '0',
  ],
  [
    'a number too short, in characters beyond U+FFFF',
    [
      [1, 'Commande 𝐀𝐁1', mine],
      [3, 'Expédition 𝐀𝐁1'],
    ],
    '1',
  ],
  [
    'a year alone',
    [
      [1, 'Bilan 2024', mine],
      [2, 'Vœux 2024'],
    ],
    '1',
  ],
])('%s', (_name, mails, expected) => expect(conversations(mails)).toBe(expected));

test('with conversations off, only the newest mail of one is to be answered', () => {
  const rows = ['Devis', 'Re: Devis'].map((subject, day) =>
    makeRow({ subject, from: anna, date: dated(day) }, sortedAs('quote_request')),
  );
  expect(sortIntoBuckets(rows, [], false).answer.map(({ lead }) => lead)).toEqual([rows[1]]);
});
