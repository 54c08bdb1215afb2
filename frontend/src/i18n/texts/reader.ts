import type { Texts } from '../language';

export const reader = {
  'reader.title': ['Lecture', 'Reader'],
  'reader.mail': ['Contenu du mail', 'Mail content'],
  'reader.actions': ['Actions sur ce mail', 'Actions on this mail'],
  'reader.more': ['Autres actions', 'More actions'],
  'reader.close': ['Fermer le mail', 'Close the mail'],
  'reader.noSubject': ['(sans objet)', '(no subject)'],
  'reader.to': ['à', 'to'],
  'reader.cc': ['copie à', 'copy to'],
  'reader.unsubscribe': ['Se désabonner', 'Unsubscribe'],
  'reader.imagesSpam': [
    "Images masquées : ce mail est classé en spam (ses images servent souvent à savoir si tu l'as lu).",
    'Images hidden: this mail is sorted as spam (its images often serve to tell whether you read it).',
  ],
  'reader.showImages': ['Afficher', 'Show them'],
  'reader.linkTitle': ['Ouvrir ce lien ?', 'Open this link?'],
  'reader.linkMismatch': [
    'Attention : ce lien affiche « {shown} » mais mène en réalité vers « {real} ».',
    'Careful: this link shows “{shown}” but really leads to “{real}”.',
  ],
  'reader.linkSpam': [
    'Ce mail est classé en spam : ouvrir quand même le lien vers « {real} » ?',
    'This mail is sorted as spam: open the link to “{real}” anyway?',
  ],
  'reader.openAnyway': ['Ouvrir quand même', 'Open anyway'],
  'reader.showText': ['Voir le texte seul', 'Show plain text'],
  'reader.showFormatted': ['Voir la mise en page', 'Show formatting'],
  'reader.attachments': ['Pièces jointes', 'Attachments'],
  'reader.loadingAttachments': ['Lecture des pièces jointes…', 'Reading the attachments…'],
  'reader.program': ['programme', 'program'],
  'reader.programHint': [
    "Ce fichier peut lancer un programme. Ne l'ouvre que si tu l'attendais.",
    'This file can run a program. Only open it if you were expecting it.',
  ],
  'reader.openHint': ['Ouvrir {name}', 'Open {name}'],
  'reader.saveHint': ['Enregistrer {name}', 'Save {name}'],
  'reader.savedTo': ['Enregistrée : {path}', 'Saved: {path}'],
  'reader.offline': [
    "Pièces jointes indisponibles : le mail n'a pas pu être relu sur le serveur.",
    'Attachments unavailable: the mail could not be read again from the server.',
  ],
  'reader.previewOnly': ["Seul l'aperçu est affiché : {e}", 'Only the preview is shown: {e}'],

  'thread.me': ['Moi', 'Me'],
  'thread.earlier': ['Voir les {n} messages précédents', 'Show the {n} earlier messages'],

  'why.toggle': ['Pourquoi ici ?', 'Why here?'],
  'why.title': ['Pourquoi ce mail est ici', 'Why this mail is here'],
  'why.thinks': ['Plivet y voit « {label} » et {v} ({n} %).', 'Plivet reads it as “{label}” and {v} ({n}%).'],
  'why.sure': ['en est sûr', 'is sure of it'],
  'why.fairly': ['en est assez sûr', 'is fairly sure'],
  'why.unsure': ['hésite', 'is not sure'],
  'why.byRules': ['Trié par les règles de Plivet, sans IA', "Sorted by Plivet's rules, without AI"],
  'why.byAi': ["Trié par l'IA", 'Sorted by the AI'],
  'why.forcedMail': ["C'est toi qui l'as placé ici.", 'You put it here yourself.'],
  'why.forcedSender': [
    'Tu as choisi cette boîte pour tous les mails de cet expéditeur.',
    'You chose this box for all mail from this sender.',
  ],
  'why.old': [
    "Il a plus de 30 jours : Plivet l'a rangé sans le trier.",
    'It is over 30 days old: Plivet filed it without sorting it.',
  ],
  'why.folder': ['Il se trouve dans un dossier lié à cette catégorie.', 'It lies in a folder linked to this category.'],
  'why.preset': ["Ta règle « {name} » s'applique.", 'Your rule “{name}” applies.'],
} satisfies Texts;
