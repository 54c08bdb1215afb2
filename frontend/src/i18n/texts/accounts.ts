import type { Texts } from '../language';

export const accounts = {
  'accounts.title': ['Comptes', 'Accounts'],
  'accounts.lead': [
    'Les adresses que Plivet relève et trie pour toi.',
    'The addresses that Plivet checks and sorts for you.',
  ],
  'accounts.add': ['Ajouter un compte', 'Add an account'],
  'accounts.added': ['{email} est connecté.', '{email} is connected.'],
  'accounts.quickLead': [
    'Plivet se connecte directement à ta boîte, sans intermédiaire.',
    'Plivet connects straight to your mailbox, with nothing in between.',
  ],
  'accounts.google': ['Continuer avec Google', 'Continue with Google'],
  'accounts.googleFor': ['Gmail et Google Workspace', 'Gmail and Google Workspace'],
  'accounts.microsoft': ['Continuer avec Microsoft', 'Continue with Microsoft'],
  'accounts.microsoftFor': ['Outlook, Hotmail et Microsoft 365', 'Outlook, Hotmail and Microsoft 365'],
  'accounts.oauthWaiting': ['Termine dans ton navigateur…', 'Finish in your browser…'],
  'accounts.oauthDisabled': ['Indisponible dans cette version de Plivet.', 'Not available in this build of Plivet.'],
  'accounts.googleNoticeTitle': ['Avant de continuer avec Google', 'Before you continue with Google'],
  'accounts.googleNotice': [
    "Ton navigateur va s'ouvrir sur la page de Google. Elle peut afficher un avertissement sur les applications qu'il n'a pas validées.",
    "Your browser will open on Google's page. It may show a warning about applications that Google has not verified.",
  ],
  'accounts.googleSteps': [
    "Dans ce cas, choisis « Paramètres avancés », continue vers Plivet, puis autorise l'accès à tes mails.",
    'If so, choose “Advanced”, continue to Plivet, then allow access to your mail.',
  ],
  'accounts.googleContinue': ['Ouvrir Google', 'Open Google'],

  'accounts.other': ['ou avec une autre adresse', 'or with another address'],
  'accounts.otherFor': [
    'Orange, iCloud, OVHcloud, ton propre domaine… Plivet trouve les serveurs.',
    'Orange, iCloud, OVHcloud, your own domain… Plivet finds the servers.',
  ],
  'accounts.email': ['Adresse mail', 'Mail address'],
  'accounts.emailPlaceholder': ['prenom@exemple.fr', 'name@example.com'],
  'accounts.detect': ['Détecter', 'Detect'],
  'accounts.guessHint': [
    'Serveurs devinés : vérifiez-les avant de valider.',
    'These servers are a guess: check them before you connect.',
  ],
  'accounts.imapHost': ['Serveur de réception (IMAP)', 'Incoming server (IMAP)'],
  'accounts.smtpHost': ["Serveur d'envoi (SMTP)", 'Outgoing server (SMTP)'],
  'accounts.port': ['Port {name}', '{name} port'],
  'accounts.security': ['Sécurité {name}', '{name} security'],
  'accounts.username': ['Identifiant', 'User name'],
  'accounts.password': ['Mot de passe', 'Password'],
  'accounts.passwordHint': ['Il reste dans le trousseau de cet ordinateur.', "It stays in this computer's keyring."],
  'accounts.connect': ['Connecter', 'Connect'],
  'accounts.connecting': ['Connexion…', 'Connecting…'],

  'accounts.import': ['Importer des comptes', 'Import accounts'],
  'accounts.importLead': [
    "Reprends les réglages d'un autre logiciel de mail de cet ordinateur.",
    'Reuse the settings of another mail program on this computer.',
  ],
  'accounts.scan': ['Rechercher', 'Look for accounts'],
  'accounts.importNone': ['Aucun compte à importer sur cet ordinateur.', 'No account to import on this computer.'],

  'accounts.ok': ['Connecté', 'Connected'],
  'accounts.checking': ['Vérification…', 'Checking…'],
  'accounts.broken': ['Connexion impossible', 'Cannot connect'],
  'accounts.recheck': ['Vérifier la connexion', 'Check the connection'],
  'accounts.updatePassword': ['Changer le mot de passe', 'Update the password'],
  'accounts.mails': ['{n} mails', '{n} mails'],
  'accounts.mailsOne': ['{n} mail', '{n} mail'],
  'accounts.lastSync': ['dernier tri : {when}', 'last sorted: {when}'],
  'accounts.never': ['jamais', 'never'],
  'accounts.justNow': ["à l'instant", 'just now'],
  'accounts.minutesAgo': ['il y a {n} min', '{n} min ago'],
  'accounts.hoursAgo': ['il y a {n} h', '{n} h ago'],
  'accounts.remove': ['Retirer le compte', 'Remove the account'],
  'accounts.removeConfirm': [
    'Retirer {email} de Plivet ? Ta boîte reste intacte sur le serveur ; Plivet oublie seulement ce compte.',
    'Remove {email} from Plivet? Your mailbox stays untouched on the server; Plivet only forgets this account.',
  ],
  'accounts.unreadable': ['Réglages illisibles', 'Unreadable settings'],
  'accounts.unreadableLead': [
    "Plivet ne parvient plus à lire les réglages enregistrés de ce compte : il ne le relève plus et n'envoie plus avec. Ajoute-le à nouveau, plus bas ou par l'import : ses réglages sont remplacés, et tes choix de tri et brouillons de réponse restent. Le retirer les effacerait ; ta boîte reste intacte sur le serveur.",
    "Plivet can no longer read this account's stored settings, so it neither fetches its mail nor sends with it. Add it again, below or by importing it: its settings are replaced, and your sorting choices and reply drafts stay. Removing it would erase them; your mailbox stays untouched on the server.",
  ],
  'accounts.senderName': ["Nom d'expéditeur", 'Sender name'],
  'accounts.senderNameHint': ['Le nom que voient tes destinataires.', 'The name your recipients see.'],
  'accounts.senderNameSaved': ['Enregistré', 'Saved'],

  'gmailFilters.title': ['Respecter mes filtres Gmail', 'Respect my Gmail filters'],
  'gmailFilters.respectedLead': [
    "Les mails qu'un filtre sort de la boîte de réception restent où il les a mis.",
    'Mail that a filter takes out of the inbox stays where the filter put it.',
  ],
  'gmailFilters.ignoredLead': [
    "Plivet ramène dans la boîte de réception, pour les trier, les mails qu'un filtre en a sortis.",
    'Plivet brings mail that a filter took out of the inbox back into it, to sort it.',
  ],
} satisfies Texts;
