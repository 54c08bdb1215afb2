import type { Texts } from '../language';

export const shell = {
  'common.cancel': ['Annuler', 'Cancel'],
  'common.close': ['Fermer', 'Close'],
  'common.ok': ['Valider', 'OK'],
  'common.save': ['Enregistrer', 'Save'],
  'common.dateTime': ['Date et heure', 'Date and time'],
  'common.pickTime': ['Choisir une date…', 'Pick a date…'],
  'common.retry': ['Réessayer', 'Try again'],
  'common.loading': ['Chargement…', 'Loading…'],
  'common.yesterday': ['hier', 'yesterday'],
  'common.undo': ['Annuler', 'Undo'],
  'common.pastDate': ['Choisis un moment à venir.', 'Pick a time in the future.'],

  'nav.main': ['Navigation principale', 'Main navigation'],
  'nav.inbox': ['Boîte de réception', 'Inbox'],
  'nav.settings': ['Réglages', 'Settings'],
  'nav.accounts': ['Comptes', 'Accounts'],
  'nav.ai': ['IA', 'AI'],
  'nav.rules': ['Règles', 'Rules'],
  'nav.schedule': ['Horaires', 'Schedule'],
  'nav.messaging': ['Messagerie', 'Messaging'],
  'nav.agents': ['Agents', 'Agents'],
  'nav.about': ['À propos', 'About'],
  'nav.guide': ['Guide de démarrage', 'Getting started'],
  'nav.otherLanguage': ['English', 'Français'],

  'browser.warning': [
    "Aperçu dans un navigateur : les données sont fictives et rien n'est envoyé.",
    'Browser preview: the data is made up and nothing is sent.',
  ],

  'update.askTitle': ['Plivet {v} est disponible', 'Plivet {v} is available'],
  'update.askText': [
    'Plivet télécharge la mise à jour, puis redémarre. Tes mails et tes réglages restent en place.',
    'Plivet downloads the update, then restarts. Your mail and settings stay as they are.',
  ],
  'update.later': ['Plus tard', 'Later'],
  'update.download': ['Télécharger', 'Download'],
  'update.yes': ['Installer', 'Install'],
  'update.downloading': ['Téléchargement…', 'Downloading…'],
  'update.restarting': ['Plivet redémarre…', 'Plivet is restarting…'],
  'update.done': ['Plivet est passé en version {v}', 'Plivet is now at version {v}'],
  'update.whatsNew': ['Nouveautés', "What's new"],
  'update.ok': ['Compris', 'Got it'],
  'update.dot': ['Mise à jour disponible', 'Update available'],
} satisfies Texts;
