import type { Bucket, Category, Importance } from '../bridge';
import { HUES } from '../ui/hues';
import { inLanguage, type Wording } from './language';

const entry = (color: string, label: Wording, hint: Wording) => ({
  color,
  get label() {
    return inLanguage(label);
  },
  get hint() {
    return inLanguage(hint);
  },
});

const categories = {
  expected_reply: entry(
    HUES.teal,
    ['Réponse attendue', 'Awaited reply'],
    ['On répond à une question que tu as posée.', 'Someone is answering a question you asked.'],
  ),
  quote_request: entry(
    HUES.orange,
    ['Demande de devis', 'Quote request'],
    ['On te demande un prix ou une proposition.', 'Someone wants a price or a proposal.'],
  ),
  follow_up_reminder: entry(
    HUES.orange,
    ['Relance', 'Follow-up'],
    ['On attend toujours ton retour.', 'Someone is still waiting to hear from you.'],
  ),
  customer_support: entry(
    HUES.amber,
    ['Client', 'Customer'],
    ['Un client a une question ou un souci.', 'A customer has a question or a problem.'],
  ),
  conversation_follow_up: entry(
    HUES.blue,
    ['Conversation', 'Conversation'],
    ["La suite d'un échange en cours.", 'The next message of an ongoing exchange.'],
  ),
  meeting: entry(
    HUES.cyan,
    ['Rendez-vous', 'Meeting'],
    ['Une invitation ou un horaire à fixer.', 'An invitation or a time to agree on.'],
  ),
  collaboration: entry(
    HUES.violet,
    ['Collaboration', 'Collaboration'],
    ['On te propose de travailler ensemble.', 'Someone offers to work together.'],
  ),
  press: entry(HUES.violet, ['Presse', 'Press'], ["Un média s'intéresse à toi.", 'A journalist is getting in touch.']),
  personal: entry(HUES.pink, ['Perso', 'Personal'], ['La famille, les amis.', 'Family and friends.']),
  internal: entry(
    HUES.blue,
    ['Équipe', 'Team'],
    ['Un mail de ton organisation.', 'A mail from your own organisation.'],
  ),
  invoice: entry(
    HUES.green,
    ['Facture', 'Invoice'],
    ['Une facture, un reçu ou un paiement.', 'An invoice, a receipt or a payment.'],
  ),
  administrative: entry(
    HUES.indigo,
    ['Administratif', 'Paperwork'],
    ['Banque, impôts, assurances, contrats.', 'Bank, tax, insurance, contracts.'],
  ),
  recruitment: entry(
    HUES.lime,
    ['Recrutement', 'Hiring'],
    ["Une candidature ou une offre d'emploi.", 'An application or a job offer.'],
  ),
  notification: entry(
    HUES.slate,
    ['Notification', 'Notification'],
    ["Le message automatique d'un service.", 'An automatic message from a service.'],
  ),
  newsletter: entry(HUES.gray, ['Pub & newsletter', 'Promo & newsletter'], ['Un envoi en nombre.', 'A mass mailing.']),
  cold_outreach: entry(
    HUES.gray,
    ['Démarchage', 'Cold outreach'],
    ['Un inconnu a quelque chose à te vendre.', 'A stranger has something to sell you.'],
  ),
  spam: entry(HUES.slate, ['Spam', 'Spam'], ['Indésirable ou frauduleux.', 'Unwanted or fraudulent.']),
  other: entry(HUES.gray, ['Autre', 'Other'], ['Aucune étiquette ne convient.', 'No label fits.']),
} satisfies Record<Category, unknown>;

const importances = {
  critical: entry(HUES.red, ['Urgent', 'Urgent'], ["À traiter aujourd'hui.", 'To deal with today.']),
  high: entry(HUES.orange, ['À traiter', 'To handle'], ['À traiter cette semaine.', 'To deal with this week.']),
  normal: entry(HUES.blue, ['À lire', 'To read'], ['À lire quand tu as un moment.', 'To read when you have a moment.']),
  low: entry(HUES.slate, ['Plus tard', 'Later'], ['Rien ne presse.', 'Nothing pressing.']),
  untriaged: entry(
    HUES.gray,
    ['Pas encore trié', 'Not sorted yet'],
    ["Plivet ne l'a pas encore trié.", 'Plivet has not sorted it yet.'],
  ),
};

const buckets = {
  answer: entry(
    HUES.orange,
    ['À répondre', 'To answer'],
    ["Quelqu'un attend ta réponse.", 'Someone is waiting for your answer.'],
  ),
  check: entry(HUES.teal, ['À vérifier', 'To check'], ["Ça mérite un coup d'œil.", 'Worth a quick look.']),
  filed: entry(
    HUES.indigo,
    ['Rangés', 'Filed'],
    ['Rien à faire : Plivet a rangé.', 'Nothing to do: Plivet put it away.'],
  ),
  spam: entry(HUES.slate, ['Spam', 'Spam'], ["Indésirable, tenu à l'écart.", 'Unwanted, kept out of your way.']),
} satisfies Record<Bucket, unknown>;

/** In display order. */
export const CATEGORIES = Object.keys(categories) as Category[];
export const BUCKETS = Object.keys(buckets) as Bucket[];

export const categoryInfo = (id: string) =>
  Object.hasOwn(categories, id) ? categories[id as Category] : categories.other;
export const importanceInfo = (importance?: Importance | null) => importances[importance ?? 'untriaged'];
export const bucketInfo = (bucket: Bucket) => buckets[bucket];
