import type { Texts } from '../language';

export const messaging = {
  'messaging.title': ['Messagerie', 'Messaging'],
  'messaging.lead': [
    'Reçois le point sur ta boîte et réponds à tes mails depuis ton téléphone.',
    'Get a summary of your inbox and answer your mail from your phone.',
  ],

  'telegram.quickTitle': ['Relier Telegram', 'Link Telegram'],
  'telegram.lead': [
    "Plivet te parle par un bot qui n'appartient qu'à toi.",
    'Plivet talks to you through a bot of your own.',
  ],
  'telegram.quickQr': ['Code QR du lien vers Telegram', 'QR code of the link to Telegram'],
  'telegram.quick1': [
    "Scanne ce code avec l'appareil photo de ton téléphone.",
    "Scan this code with your phone's camera.",
  ],
  'telegram.quick2': ['Dans Telegram, appuie sur «\u00a0Démarrer\u00a0».', 'In Telegram, press “Start”.'],
  'telegram.quick3': ['Suis les indications pour créer ton bot.', 'Follow the directions to create your bot.'],
  'telegram.quickPc': ['Ouvrir sur cet ordinateur', 'Open on this computer'],
  'telegram.quickWaiting': ['En attente de Telegram…', 'Waiting for Telegram…'],
  'telegram.noRelay': [
    "Cette version de Plivet n'a pas de relais de liaison rapide : le bot se crée à la main, comme ci-dessus.",
    'This version of Plivet has no relay for quick linking: the bot is created by hand, as above.',
  ],

  'telegram.manualTitle': ['Ou crée ton bot toi-même', 'Or create your bot yourself'],
  'telegram.manualLead': [
    'Deux minutes, sans passer par le relais de Plivet.',
    "Two minutes, without going through Plivet's relay.",
  ],
  'telegram.s1': [
    'Ouvre @BotFather dans Telegram, ou scanne ce code.',
    'Open @BotFather in Telegram, or scan this code.',
  ],
  'telegram.s2': [
    'Envoie-lui /newbot, puis un nom et un identifiant qui finit par «\u00a0bot\u00a0».',
    'Send it /newbot, then a name, and a user name that ends in “bot”.',
  ],
  'telegram.s3': ["Colle ci-dessous le jeton qu'il te donne.", 'Paste the token it gives you below.'],
  'telegram.token': ['Jeton du bot', 'Bot token'],
  'telegram.tokenHint': ['Il reste dans le trousseau de cet ordinateur.', "It stays in this computer's keyring."],
  'telegram.link': ['Relier', 'Link'],
  'telegram.checking': ['Vérification…', 'Checking…'],

  'telegram.startTitle': ['Dernière étape : démarre @{bot}', 'Last step: start @{bot}'],
  'telegram.startLead': ['Plivet saura ainsi à qui écrire.', 'That is how Plivet knows who to write to.'],
  'telegram.startHow': [
    'Scanne ce code avec ton téléphone, puis appuie sur «\u00a0Démarrer\u00a0».',
    'Scan this code with your phone, then press “Start”.',
  ],
  'telegram.startByHand': [
    'Pas de bouton «\u00a0Démarrer\u00a0» ? Envoie-lui cette ligne\u00a0:',
    'No “Start” button? Send it this line:',
  ],
  'telegram.qrBot': ['Code QR de @{bot}', 'QR code of @{bot}'],
  'telegram.openBotPc': ['Ouvrir @{bot}', 'Open @{bot}'],
  'telegram.waiting': ['Plivet attend ton message…', 'Plivet is waiting for your message…'],
  'telegram.done': ["C'est relié : @{bot} t'écrira sur Telegram.", 'Linked: @{bot} will write to you on Telegram.'],

  'telegram.linked': ['Relié', 'Linked'],
  'telegram.linkedLead': [
    'Écris à ton bot comme à une personne. Rien ne part sans ton «\u00a0envoie\u00a0».',
    'Write to your bot as you would to a person, in French. Nothing is sent until you say “envoie”.',
  ],
  'telegram.test': ["Envoyer un message d'essai", 'Send a test message'],
  'telegram.tested': ["Message d'essai envoyé.", 'Test message sent.'],
  'telegram.unlink': ['Délier', 'Unlink'],
  'telegram.unreadable': [
    "Plivet ne parvient plus à lire les réglages enregistrés de l'assistant : il ne sait plus si Telegram est relié, et ne peut pas le relier. Délie Telegram pour que ton bot n'ait plus accès à tes mails ; pour le relier à nouveau, repars des réglages par défaut dans Horaires.",
    "Plivet can no longer read the assistant's stored settings: it no longer knows whether Telegram is linked, and cannot link it. Unlink Telegram so that your bot no longer has access to your mail; to link it again, start again from the defaults in Schedule.",
  ],
  'telegram.unlinked': ['Telegram est délié.', 'Telegram is unlinked.'],
  'telegram.privacy': [
    'Ce que Plivet te dit de tes mails passe par Telegram. Il ne répond que si cet ordinateur est allumé.',
    'What Plivet tells you about your mail goes through Telegram. This computer must stay on.',
  ],
} satisfies Texts;
