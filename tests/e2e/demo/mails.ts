// A few weeks in the inbox of Alice Verne, cabinetmaker. Every person and company is made up.

import type { Letter } from '../harness/letter';
import { alice } from '../harness/mail';
import type { Opinion } from '../harness/model';

type DemoMail = Letter & Partial<Opinion>;

const me = `Alice Verne <${alice}>`;
const helene = 'Hélène Marchand <helene@librairie-marchand.example>';
const karim = 'Karim Benali <karim@benali-architectes.example>';
const sophie = 'Sophie Lambert <sophie.lambert@courrier.example>';
const morel = 'Scierie Morel <compta@scierie-morel.example>';
const bank = 'Banque du Littoral <conseil@banque-littoral.example>';
const mother = 'Maman <francoise.verne@courrier.example>';

const hoursAgo = (hours: number) => new Date(Date.now() - hours * 3_600_000);

/** `verdict` is what the stand-in says of the mail: its category, its importance, then its summary. */
function received(
  from: string,
  age: number,
  subject: string,
  verdict: string,
  text: string,
  more: Partial<DemoMail> = {},
): DemoMail {
  const [category, importance, ...summary] = verdict.split(' ');
  return {
    from,
    to: me,
    date: hoursAgo(age),
    seen: age > 20,
    subject,
    text,
    category,
    importance,
    summary: summary.join(' '),
    ...more,
  };
}

const sent = (to: string, age: number, subject: string, text: string, folder = 'Sent'): DemoMail => ({
  from: me,
  to,
  date: hoursAgo(age),
  seen: true,
  subject,
  text,
  folder,
});

const bulk = { headers: { 'List-Unsubscribe': '<https://lettre.example/desabonnement>' } };
const attached = (name: string) => ({ files: { [name]: `${name} : fichier de démonstration.\n`.repeat(1800) } });

const workshopLetter = `<div style="max-width:560px;margin:auto;font-family:Georgia,serif;color:#33261a">
  <div style="padding:28px;background:#3d2b1f;color:#f6efe3;border-radius:10px 10px 0 0">
    <div style="letter-spacing:3px;font-size:12px">L'ÉTABLI · N° 142</div>
    <h1 style="margin:8px 0 0;font-weight:normal;line-height:1.2">Cinq huiles dures à l'épreuve du café</h1></div>
  <div style="padding:12px 28px 28px;background:#f6efe3;border-radius:0 0 10px 10px">
    <p>Nous avons huilé cinq plateaux de chêne, attendu trois semaines, puis tout renversé dessus.</p>
    <table width="100%" cellpadding="6" style="border-collapse:collapse;background:#fff">
      <tr style="background:#e7d9c0"><th align="left">Finition</th><th>Café</th><th>Vin</th></tr>
      <tr><td>Huile-cire, deux couches</td><td align="center">intact</td><td align="center">intact</td></tr>
      <tr><td>Huile de tung</td><td align="center">intact</td><td align="center">auréole</td></tr>
      <tr><td>Huile de lin</td><td align="center">auréole</td><td align="center">tache</td></tr></table>
    <p><a href="https://etabli.example/huiles" style="color:#a4471b">Lire l'essai complet</a></p></div></div>`;

export const demoMails: DemoMail[] = [
  received(
    helene,
    76,
    'Bibliothèque sur mesure',
    'quote_request high Veut meubler le mur du fond de sa librairie.',
    "Bonjour Alice,\n\nNous aimerions meubler le mur du fond de la librairie : 4,20 m de long, jusqu'au plafond. Est-ce un projet pour vous ?\n\nHélène",
  ),
  sent(
    helene,
    50,
    'Re: Bibliothèque sur mesure',
    "Bonjour Hélène,\n\nAvec plaisir ! Voici deux propositions, l'une en chêne clair, l'autre en frêne.\n\nAlice",
  ),
  received(
    helene,
    0.6,
    'RE: Bibliothèque sur mesure',
    'quote_request critical Choisit le chêne et attend le devis ce soir.',
    "Bonjour Alice,\n\nMerci pour les plans : la version en chêne clair nous plaît beaucoup, surtout l'échelle coulissante.\n\nPouvez-vous m'envoyer le devis définitif d'ici ce soir ? Notre comptable clôture le budget demain matin. Je vous joins les cotes du mur du fond.\n\nBien à vous,\nHélène",
    attached('Cotes du mur.txt'),
  ),
  sent(
    karim,
    300,
    'Escalier rue Oberkampf',
    'Bonjour Karim,\n\nIl me manque la hauteur sous plafond du palier.\n\nAlice',
  ),
  received(
    karim,
    98,
    "Plans de l'escalier, version 3",
    'conversation_follow_up normal Envoie la dernière version des plans.',
    'Bonjour Alice,\n\nVoici la version validée par le bureau de contrôle. Rien ne change pour toi.\n\nKarim',
    attached('Escalier v3.txt'),
  ),
  received(
    karim,
    2.5,
    'Visite du chantier rue Oberkampf',
    'meeting high Propose jeudi 10 h ou vendredi 14 h.',
    'Bonjour Alice,\n\nLa chape est sèche, tu peux venir prendre les cotes. Jeudi 10 h ou vendredi 14 h ?\n\nKarim',
  ),
  sent(
    sophie,
    1500,
    'Votre commode est prête',
    'Bonjour Madame Lambert,\n\nJe peux vous la livrer samedi.\n\nAlice Verne',
  ),
  received(
    sophie,
    19,
    'Le tiroir de la commode coince',
    'customer_support high Demande un passage sous garantie.',
    'Bonjour,\n\nDepuis que nous chauffons, le tiroir du bas force un peu. Pourriez-vous passer y jeter un œil ?\n\nSophie Lambert',
  ),
  received(
    'Julien Caron <j.caron@le-comptoir.example>',
    7,
    'Douze tables pour notre restaurant',
    'quote_request high Demande un prix pour douze tables en noyer.',
    'Bonjour,\n\nNous ouvrons en avril et cherchons douze tables de 70 × 70 en noyer massif. Quels seraient votre prix et votre délai ?\n\nJulien Caron',
  ),
  received(
    'Inès Robert <ines@maison-et-bois.example>',
    30,
    "Portrait d'artisan pour notre numéro de mars",
    'press normal Souhaite un entretien de trente minutes.',
    "Bonjour,\n\nNous préparons un dossier sur les jeunes ébénistes. Auriez-vous trente minutes à m'accorder à l'atelier ?\n\nInès Robert",
  ),
  sent(mother, 400, 'Photos du buffet', 'Le voilà fini !'),
  received(
    mother,
    46,
    'Dimanche midi ?',
    'personal normal Demande si tu viens déjeuner.',
    'Ma chérie,\n\nTon frère sera là dimanche. Tu viens ? Je fais une blanquette.\n\nMaman',
    { needs_reply: true },
  ),
  received(
    'Thomas Roy <thomas@studio-roy.example>',
    120,
    'Une série de tabourets à deux ?',
    'collaboration normal Propose une collection commune.',
    'Bonjour Alice,\n\nJe dessine, tu fabriques, on partage le stand au salon de printemps. Ça te tente ?\n\nThomas',
  ),

  sent(bank, 700, 'Prêt pour la nouvelle scie', 'Bonjour,\n\nVoici mon dernier bilan.\n\nAlice Verne'),
  received(
    bank,
    4,
    'Un avenant attend votre signature',
    'administrative high À signer en ligne sous huit jours.',
    "Madame,\n\nL'avenant à votre prêt d'équipement est disponible dans votre espace. Merci de le signer sous huit jours.",
  ),
  received(
    'Caisse des artisans <no-reply@caisse-artisans.example>',
    26,
    'Votre déclaration trimestrielle est ouverte',
    'administrative high À déclarer avant la fin du mois.',
    "Bonjour,\n\nVous pouvez déclarer votre chiffre d'affaires jusqu'à la fin du mois.",
  ),
  received(
    'Léa Fontaine <lea.fontaine@lycee-du-bois.example>',
    28,
    'Candidature en apprentissage',
    'recruitment normal Cherche un atelier pour septembre.',
    'Madame,\n\nEn deuxième année de CAP, je cherche un atelier pour préparer mon brevet. Vous trouverez mon parcours en pièce jointe.\n\nLéa Fontaine',
    attached('CV Léa Fontaine.txt'),
  ),

  sent(morel, 220, 'Commande de chêne', 'Bonjour,\n\nIl me faudrait huit plateaux de 34 mm.\n\nAlice Verne'),
  received(
    morel,
    8,
    'Facture F-2118',
    'invoice normal 1 284 € prélevés le 15.',
    'Bonjour,\n\nVoici votre facture de 1 284 €, qui sera prélevée le 15.',
    attached('Facture F-2118.txt'),
  ),
  received(
    'Énergie Ouest <no-reply@energie-ouest.example>',
    70,
    "Votre facture d'électricité",
    'invoice normal 96 € prélevés le 5.',
    'Votre facture de 96 € sera prélevée le 5.',
  ),
  received(
    'Nuage <no-reply@nuage.example>',
    140,
    'Reçu pour votre hébergement',
    'invoice low 7,20 € réglés par carte.',
    'Nous avons bien reçu votre paiement de 7,20 €.',
  ),
  received(
    'Quincaillerie Perrin <no-reply@perrin.example>',
    190,
    'Facture des coulisses et charnières',
    'invoice normal 212 €, déjà réglés.',
    'Merci pour votre achat de 212 €.',
  ),
  received(
    'Assurances Duval <no-reply@duval.example>',
    125,
    'Votre attestation décennale',
    'administrative normal À conserver.',
    "Veuillez trouver votre attestation pour l'année.",
    attached('Attestation.txt'),
  ),
  received(
    'Colis Express <no-reply@colis-express.example>',
    6,
    'Votre colis arrive demain',
    'notification normal Livraison entre 9 h et 12 h.',
    'Votre colis sera livré demain entre 9 h et 12 h.',
  ),
  received(
    'Agenda <no-reply@agenda.example>',
    52,
    'Rappel : affûtage des lames',
    'notification low Mardi à 8 h 30.',
    "L'affûteur passe mardi à 8 h 30.",
  ),
  received(
    'Nuage <no-reply@nuage.example>',
    88,
    'Sauvegarde terminée',
    'notification low Tout est à jour.',
    'La sauvegarde de votre site a réussi.',
  ),
  received(
    "L'Établi <lettre@etabli.example>",
    12,
    "Cinq huiles dures à l'épreuve du café",
    'newsletter low La lettre de la semaine.',
    '',
    { ...bulk, html: workshopLetter },
  ),
  received(
    'Outils Pro <offres@outils-pro.example>',
    55,
    'Les ciseaux à bois à -20 %',
    'newsletter low Promotion de saison.',
    "Jusqu'à dimanche, toute la gamme est à -20 %.",
    bulk,
  ),
  received(
    "Métiers d'art <infos@metiers-art.example>",
    160,
    'Salon de printemps : les inscriptions sont ouvertes',
    'newsletter low Stands à réserver avant février.',
    'Réservez votre stand avant le mois de février.',
    bulk,
  ),
  received(
    'Max de RankBoost <max@rankboost.example>',
    33,
    'Votre site mérite la première page',
    'cold_outreach low Vend du référencement.',
    'Bonjour, auriez-vous quinze minutes pour parler de votre visibilité ?',
    bulk,
  ),

  received(
    'Service sécurité <no-reply@verif-compte.example>',
    9,
    'Votre compte sera suspendu',
    'spam low Fausse alerte bancaire.',
    '',
    {
      html: '<p>Cher client,</p><p>Confirmez vos coordonnées sous 24 heures sur <a href="https://verif-compte.example/login">www.banque-littoral.example</a>.</p><img src="https://verif-compte.example/pixel.gif">',
    },
  ),
  received(
    'Douane <no-reply@colis-bloque.example>',
    41,
    'Colis bloqué : 1,99 € à régler',
    'spam low Arnaque au colis.',
    'Réglez les frais pour recevoir votre colis.',
  ),

  received(karim, 900, 'Réception du chantier de Montreuil', '', 'Tout est signé, merci pour ce beau travail.', {
    folder: 'Clients',
  }),
  received(morel, 1100, 'Tarifs des bois secs', '', 'Voici nos nouveaux tarifs.', { folder: 'Fournisseurs' }),
  received('Loterie <gains@loterie.example>', 40, 'Vous avez gagné', '', 'Réclamez votre lot.', { folder: 'Junk' }),
  received('Outils Pro <offres@outils-pro.example>', 200, 'Dernier jour des soldes', '', 'Tout doit disparaître.', {
    folder: 'Trash',
  }),
  sent(morel, 5, 'Commande de frêne', 'Bonjour,\n\nIl me faudrait six plateaux de', 'Drafts'),
];
