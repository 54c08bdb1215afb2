import type { Category, EmailMessage, Importance, MailRow } from '../records';
import { HOME, makeRow, sortedAs, WORK } from './rows';
import { hoursAgo } from './support';

type Extras = Partial<MailRow> & { mail?: Partial<EmailMessage> };

/** `text` is the subject, the summary and the body, one to a line. */
function received(
  sender: string,
  age: number,
  verdict: `${Category} ${Importance}` | null,
  text: string,
  { mail, ...row }: Extras = {},
) {
  const [, name = '', email = ''] = /(.*) <(.*)>/.exec(sender) ?? [];
  const [subject, summary, ...body] = text.split('\n');
  const sorting = verdict && { ...sortedAs(...(verdict.split(' ') as [Category, Importance])), summary };
  const body_text = `Bonjour Camille,\n\n${body.join('\n\n') || summary}\n\n${name}`;
  return makeRow({ from: { name, email }, subject, body_text, date: hoursAgo(age), ...mail }, { ...sorting, ...row });
}

const sent = (to: string, age: number, subject: string, body_text: string, folder = 'Sent') =>
  makeRow(
    {
      from: { name: 'Camille Verne', email: WORK },
      to: [{ name: null, email: to }],
      subject,
      body_text,
      date: hoursAgo(age),
    },
    { folder, from_me: true },
  );

const unseen = { seen: false };
const atHome = { account_id: HOME };
const attached = { has_attachments: true };
const bulk: Partial<EmailMessage> = { headers: [['List-Unsubscribe', '<https://lettre.example/desabonnement>']] };

export const demoMails: MailRow[] = [
  received(
    'Hélène Marchand <helene@librairie-marchand.example>',
    0.6,
    'quote_request critical',
    "Re: Bibliothèque sur mesure\nAttend le devis signé avant ce soir.\nMerci pour les plans, la version en chêne clair nous plaît beaucoup. Pouvez-vous m'envoyer le devis définitif d'ici ce soir ? Notre comptable clôture le budget demain matin.\nJe vous joins le relevé des cotes du mur du fond.",
    { ...unseen, mail: { ...attached, cc: [{ name: 'Paul Marchand', email: 'paul@librairie-marchand.example' }] } },
  ),
  received(
    'Hélène Marchand <helene@librairie-marchand.example>',
    76,
    'quote_request high',
    'Bibliothèque sur mesure\nNous aimerions meubler le mur du fond de la librairie.',
  ),
  received(
    'Karim Benali <karim@benali-architectes.example>',
    2.5,
    'meeting high',
    'Visite du chantier rue Oberkampf\nPropose jeudi 10 h ou vendredi 14 h.',
    unseen,
  ),
  received(
    'Sophie Lambert <sophie.lambert@courrier.example>',
    21,
    'customer_support high',
    'Le tiroir de la commode coince\nDemande un passage sous garantie.',
    { flagged: true },
  ),
  received(
    'Maison & Bois <redaction@maisonetbois.example>',
    30,
    'press normal',
    "Portrait d'artisan pour notre numéro de mars\nSouhaite un entretien de trente minutes.",
  ),
  received(
    'Maman <francoise.verne@courrier.example>',
    50,
    'personal normal',
    'Dimanche midi ?\nDemande si tu viens déjeuner.',
    { needs_reply: true, mail: atHome },
  ),
  received(
    'Thomas Roy <thomas@studio-roy.example>',
    900,
    'collaboration normal',
    'Une série de tabourets à deux\nPropose une collection commune.',
  ),
  received(
    'Banque du Littoral <conseiller@banque-littoral.example>',
    4,
    'administrative high',
    'Document à signer avant le 15\nUn avenant attend ta signature.',
    unseen,
  ),
  received(
    'Léa Fontaine <lea.fontaine@lycee-du-bois.example>',
    27,
    'recruitment normal',
    'Candidature en apprentissage\nCherche un atelier pour septembre.',
    { signals: ['first_contact'], mail: attached },
  ),
  received(
    'Scierie Morel <contact@scierie-morel.example>',
    0.2,
    null,
    'Arrivage de noyer\nNous venons de rentrer un beau lot de plateaux.',
    unseen,
  ),
  received(
    'Scierie Morel <compta@scierie-morel.example>',
    8,
    'invoice normal',
    'Facture 2026-118\n1 284 € à régler sous 30 jours.',
    { ...unseen, mail: attached },
  ),
  received(
    'Énergie Ouest <factures@energie-ouest.example>',
    70,
    'invoice low',
    'Votre facture mensuelle\nPrélèvement de 96 € le 5.',
    { mail: atHome },
  ),
  received(
    'Karim Benali <karim@benali-architectes.example>',
    98,
    'conversation_follow_up normal',
    "Plans de l'escalier\nEnvoie la dernière version.",
    { folder_id: 'f2', folder_by: 'ai' },
  ),
  received(
    'Assurances Duval <pro@duval.example>',
    120,
    'administrative normal',
    'Attestation décennale\nÀ conserver.',
    { starred: true },
  ),
  received(
    'Colis Express <suivi@colis-express.example>',
    6,
    'notification low',
    'Votre colis arrive demain\nLivraison entre 9 h et 12 h.',
  ),
  received(
    "L'Établi <lettre@etabli.example>",
    12,
    'newsletter low',
    'Cinq finitions à huile dure\nLa lettre de la semaine.',
    { ...unseen, mail: bulk },
  ),
  received(
    'Outils Pro <offres@outils-pro.example>',
    55,
    'newsletter low',
    'Les ciseaux à bois à -20 %\nPromotion de saison.',
    { mail: bulk },
  ),
  received(
    'Service sécurité <alerte@verif-compte.example>',
    9,
    'spam low',
    'Votre compte sera suspendu\nConfirmez vos coordonnées sous 24 heures.',
    unseen,
  ),
  received('Loterie <gains@loterie.example>', 40, null, 'Vous avez gagné\nRéclamez votre lot.', { folder: 'Junk' }),
  received('Outils Pro <offres@outils-pro.example>', 200, null, 'Dernier jour\nLes soldes se terminent.', {
    folder: 'Trash',
  }),
  sent(
    'helene@librairie-marchand.example',
    48,
    'Re: Bibliothèque sur mesure',
    'Bonjour Hélène,\n\nVoici deux propositions, en chêne et en frêne.',
  ),
  sent('contact@scierie-morel.example', 5, 'Commande de frêne', 'Bonjour,\n\nIl me faudrait six plateaux de', 'Drafts'),
];

export function demoHtml({ classification, email }: MailRow): string | null {
  if (classification?.category === 'spam') {
    return '<p>Cher client,</p><p>Confirmez vos coordonnées sur <a href="https://verif-compte.example/login">www.banque-littoral.example</a>.</p>';
  }
  if (classification?.category !== 'newsletter') return null;
  return `<div style="padding:28px;background:#f6efe3;border-radius:8px;font-family:Georgia,serif"><p>${email.from.name}</p>
    <h1 style="margin:0">${email.subject}</h1><p>Nos conseils d'atelier, testés sur le chêne, le frêne et le noyer.</p>
    <a href="https://etabli.example/article">Lire la suite</a></div>`;
}
