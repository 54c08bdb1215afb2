import type { Texts } from '../language';

export const schedule = {
  'schedule.title': ['Horaires', 'Schedule'],
  'schedule.lead': [
    "Tant qu'il est ouvert, Plivet peut s'occuper de ta boîte sans toi.",
    'As long as it is running, Plivet can look after your inbox without you.',
  ],
  'schedule.unreadable': [
    "Plivet ne parvient plus à lire les réglages enregistrés de l'assistant : il s'en tient aux réglages par défaut, et rien ne peut être enregistré par-dessus. Repars des réglages par défaut pour pouvoir à nouveau les changer.",
    "Plivet can no longer read the assistant's stored settings: it keeps to the defaults, and nothing can be saved over them. Start again from the defaults to be able to change them again.",
  ],
  'schedule.startOver': ['Repartir des réglages par défaut', 'Start again from the defaults'],
  'schedule.startOverConfirm': [
    "Remplacer les réglages enregistrés par les réglages par défaut ? Ce qu'ils contenaient est perdu, le lien avec Telegram aussi : il faudra relier Telegram à nouveau.",
    'Replace the stored settings with the defaults? What they held is lost, the link with Telegram too: you will have to link Telegram again.',
  ],
  'schedule.passes': ['Passages planifiés', 'Planned passes'],
  'schedule.on': [
    'À ces heures, Plivet trie tes mails et fait le point.',
    'At these times, Plivet sorts your mail and sums it up.',
  ],
  'schedule.off': [
    'Active-les pour que Plivet trie et fasse le point à ces heures.',
    'Turn them on for Plivet to sort and sum up at these times.',
  ],
  'schedule.slots': ['Heures', 'Times'],
  'schedule.slot': ['Passage de {when}', 'Pass at {when}'],
  'schedule.hours': ['Heure', 'Hour'],
  'schedule.minutes': ['Minutes', 'Minutes'],
  'schedule.addSlot': ['Ajouter', 'Add'],
  'schedule.removeSlot': ['Retirer ce passage', 'Remove this pass'],
  'schedule.days': ['Jours', 'Days'],
  'schedule.Mon': ['Lun', 'Mon'],
  'schedule.Tue': ['Mar', 'Tue'],
  'schedule.Wed': ['Mer', 'Wed'],
  'schedule.Thu': ['Jeu', 'Thu'],
  'schedule.Fri': ['Ven', 'Fri'],
  'schedule.Sat': ['Sam', 'Sat'],
  'schedule.Sun': ['Dim', 'Sun'],
  'schedule.runNow': ['Faire un passage', 'Run a pass now'],
  'schedule.nothingNew': ['Passage terminé : rien de nouveau.', 'Pass finished: nothing new.'],
  'schedule.sentTo': ["Le point t'est envoyé sur Telegram.", 'The summary is sent to you on Telegram.'],
  'schedule.noMessaging': [
    "Pour recevoir le point sur ton téléphone, relie Telegram dans l'onglet Messagerie.",
    'To get the summary on your phone, link Telegram in the Messaging tab.',
  ],

  'autoCheck.title': ['Relève automatique', 'Automatic check'],
  'autoCheck.lead': ['Plivet va chercher tes nouveaux mails.', 'Plivet fetches your new mail.'],
  'autoCheck.every': ['Toutes les {n} min', 'Every {n} min'],
  'autoCheck.off': ['Désactivée', 'Off'],
  'autoCheck.notify': ['Me prévenir quand un mail important arrive', 'Notify me when an important mail arrives'],
} satisfies Texts;
