import type { Texts } from '../language';

export const guide = {
  'onb.steps': ['Étapes', 'Steps'],
  'onb.start': ['Commencer', 'Get started'],
  'onb.back': ['Retour', 'Back'],
  'onb.next': ['Suivant', 'Next'],
  'onb.later': ['Plus tard', 'Later'],
  'onb.skip': ['Fermer le guide', 'Close the guide'],
  'onb.finish': ['Ouvrir ma boîte', 'Open my inbox'],
  'onb.sortNow': ['Trier ma boîte', 'Sort my inbox'],
  'onb.required': ['Nécessaire', 'Required'],
  'onb.optional': ['Facultatif', 'Optional'],
  'onb.done': ['Fait', 'Done'],
  'onb.doNow': ['Le faire', 'Do it now'],
  'onb.soon': ['{name} (bientôt)', '{name} (soon)'],
  'onb.notInBuild': ['{name} (pas dans cette version)', '{name} (not in this build)'],
  'onb.voiceOff': ['Couper la voix', 'Mute'],
  'onb.voiceListen': ['Écouter', 'Listen (French)'],

  'onb.welcome.short': ['Bienvenue', 'Welcome'],
  'onb.welcome': ['Bienvenue dans Plivet', 'Welcome to Plivet'],
  'onb.lead': [
    'Plivet trie tes mails en quatre boîtes et prépare tes réponses. Il lui faut ton adresse et une IA.',
    'Plivet sorts your mail into four boxes and drafts your replies. It needs your address and an AI.',
  ],
  'onb.introLabel': ['Plivet répartit les mails dans quatre boîtes.', 'Plivet deals mails into four boxes.'],
  'onb.introReplay': ['Revoir', 'Replay'],

  'onb.mail.short': ['Ta boîte mail', 'Your mailbox'],
  'onb.mail.title': ['Connecte ta boîte mail', 'Connect your mailbox'],
  'onb.mail.why': [
    "Tape ton adresse : Plivet trouve les réglages. Tu gardes ta messagerie, quelle qu'elle soit.",
    'Type your address and Plivet finds the settings. You keep your mail provider, whichever it is.',
  ],
  'onb.mail.ready': ['Ta boîte est connectée.', 'Your mailbox is connected.'],

  'onb.ai.short': ['Ton IA', 'Your AI'],
  'onb.ai.title': ['Choisis ton IA', 'Choose your AI'],
  'onb.ai.why': [
    "Elle reçoit le texte de tes mails pour les trier. Tu hésites ? Garde l'offre gratuite.",
    'It receives the text of your mail in order to sort it. Not sure? Keep the free plan.',
  ],
  'onb.ai.ready': ['Ton IA est prête.', 'Your AI is ready.'],

  'onb.messaging.short': ['Ton téléphone', 'Your phone'],
  'onb.messaging.title': ['Emporte Plivet sur ton téléphone', 'Take Plivet along on your phone'],
  'onb.messaging.why': [
    "Reçois le point sur ta boîte et réponds d'un message, où que tu sois.",
    'Get a summary of your inbox and reply with a message, wherever you are.',
  ],
  'onb.messaging.ready': ['Telegram est relié.', 'Telegram is linked.'],

  'onb.agents.short': ['Tes agents', 'Your agents'],
  'onb.agents.title': ['Branche tes agents IA', 'Connect your AI agents'],
  'onb.agents.why': [
    'Tu utilises déjà un agent ? Il peut lire et ranger tes mails avec Plivet.',
    'Already using an agent? It can read and file your mail with Plivet.',
  ],
  'onb.agents.ready': ['Un agent est branché.', 'An agent is connected.'],

  'onb.done.short': ["C'est parti", 'Off you go'],
  'onb.doneTitle': ['Tout est prêt', 'You are all set'],
  'onb.doneLead': [
    'Plivet peut trier ta boîte. Le reste se règle quand tu veux, dans les réglages.',
    'Plivet can sort your inbox. The rest can be done whenever you like, in the settings.',
  ],
  'onb.doneAlmost': ['Presque prêt', 'Almost ready'],
  'onb.doneMissing': [
    "Pour trier tes mails, Plivet a besoin d'une boîte mail et d'une IA.",
    'To sort your mail, Plivet needs a mailbox and an AI.',
  ],
} satisfies Texts;
