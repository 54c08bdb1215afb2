import type { Texts } from '../language';

export const agents = {
  'agents.title': ['Agents IA', 'AI agents'],
  'agents.lead': [
    'Une fois branché, ton agent lit tes mails, les range et prépare tes réponses.',
    'Once connected, your agent reads your mail, files it and drafts your replies.',
  ],
  'agents.listTitle': ['Tes agents', 'Your agents'],
  'agents.restart': [
    "Après l'avoir branché, relance l'agent pour qu'il voie Plivet.",
    'After connecting an agent, restart it so that it sees Plivet.',
  ],
  'agents.connected': ['Branché', 'Connected'],
  'agents.detected': ['Trouvé sur cet ordinateur', 'Found on this computer'],
  'agents.notFound': ['Introuvable ici', 'Not found here'],
  'agents.connect': ['Brancher', 'Connect'],
  'agents.nowConnected': ['{name} est branché.', '{name} is connected.'],
  'agents.claudeExtension': [
    "Claude te propose d'installer l'extension Plivet : accepte, et il apparaîtra ici comme branché.",
    'Claude offers to install the Plivet extension: accept, and it will show here as connected.',
  ],
  'agents.copyPrompt': ['Copier la consigne', 'Copy the prompt'],
  'agents.promptHint': [
    "Collée dans l'agent, elle lui fait brancher Plivet lui-même.",
    'Pasted into the agent, it has the agent connect Plivet itself.',
  ],
  'agents.promptCopied': ['Consigne copiée : colle-la dans {name}.', 'Prompt copied: paste it into {name}.'],
  'agents.test': ['Tester', 'Test'],
  'agents.testOk': ['Ça marche : {name} voit {n} outils de Plivet.', "It works: {name} sees {n} of Plivet's tools."],
  'agents.disconnect': ['Débrancher', 'Disconnect'],
  'agents.disconnectConfirm': [
    "Débrancher {name} ? Il n'aura plus accès à tes mails.",
    'Disconnect {name}? It will no longer have access to your mail.',
  ],
  'agents.tryTitle': ['À demander à ton agent', 'Things to ask your agent'],
  'agents.try1': ['« Configure Plivet avec moi. »', '“Set up Plivet with me.”'],
  'agents.try2': ['« Fais le point sur mes mails. »', '“Sum up my mail.”'],
  'agents.try3': ['« Retrouve mes factures de cette année. »', '“Find my invoices from this year.”'],
  'agents.sendTitle': ["Autoriser l'envoi de mails", 'Allow sending mail'],
  'agents.sendOn': [
    "Tes agents et l'assistant peuvent envoyer un mail, après t'avoir demandé ton accord.",
    'Your agents and the assistant can send a mail, after asking for your approval.',
  ],
  'agents.sendOff': [
    "Désactivé : tes agents et l'assistant préparent des brouillons, et c'est toi qui envoies.",
    'Off: your agents and the assistant prepare drafts, and you send them.',
  ],
  'agents.manual': ['Un autre agent', 'Another agent'],
  'agents.manualLead': ['Ajoute ce bloc à sa configuration MCP.', 'Add this block to its MCP configuration.'],
  'agents.soon': ['Bientôt', 'Soon'],
  'agents.notYet': ['Plivet ne peut pas encore y être branché.', 'Plivet cannot be connected to it yet.'],

  'codeMode.title': ['Tes agents peuvent aller plus vite', 'Your agents can go faster'],
  'codeMode.cardTitle': ['Code mode', 'Code mode'],
  'codeMode.lead': [
    "En code mode, l'agent écrit un petit programme au lieu d'enchaîner les appels : c'est plus rapide et moins cher.",
    'In code mode, the agent writes one small program instead of a chain of calls: it is faster and cheaper.',
  ],
  'codeMode.skillTitle': ['Le skill Plivet', 'The Plivet skill'],
  'codeMode.skillLead': ['Il apprend le code mode à Claude et à Codex.', 'It teaches code mode to Claude and Codex.'],
  'codeMode.install': ['Installer', 'Install'],
  'codeMode.reinstall': ['Réinstaller', 'Install again'],
  'codeMode.installed': ['Installé pour : {v}.', 'Installed for: {v}.'],
  'codeMode.anyAgent': ['Ou colle cette phrase dans ton agent :', 'Or paste this sentence into your agent:'],
  'codeMode.phrase': [
    'Installe le skill Plivet avec la commande {v}, puis utilise le code mode de Plivet pour mes mails.',
    "Install the Plivet skill with the command {v}, then use Plivet's code mode for my mail.",
  ],
  'codeMode.keep': ['Tu retrouves tout cela dans Réglages › Agents.', 'All this is also in Settings › Agents.'],
} satisfies Texts;
