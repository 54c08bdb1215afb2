import type { Texts } from '../language';

export const ai = {
  'settings.title': ['Intelligence artificielle', 'Artificial intelligence'],
  'settings.lead': [
    'Choisis qui trie tes mails et prépare tes réponses. Leur texte est envoyé à ce fournisseur.',
    'Choose who sorts your mail and drafts your replies. The text of your mail is sent to that provider.',
  ],
  'settings.provider': ["Fournisseur d'IA", 'AI provider'],
  'settings.key': ["Clé d'API", 'API key'],
  'settings.keyFor': ['Ta clé {name}', 'Your {name} key'],
  'settings.keySaved': ['Clé enregistrée', 'Key saved'],
  'settings.keyMissing': ['Clé manquante', 'Key missing'],
  'settings.keyChecking': ['Vérification…', 'Checking…'],
  'settings.keyRejected': [
    "La clé n'a pas fonctionné chez {name} et n'est pas enregistrée : {e}",
    'The key did not work with {name} and was not saved: {e}',
  ],

  'ai.tag.free': ['gratuit', 'free'],
  'ai.name.local': ['Modèle local', 'Local model'],
  'ai.free.how': [
    'Crée un compte gratuit chez {name}, copie ta clé et colle-la ici.',
    'Create a free {name} account, copy your key and paste it here.',
  ],
  'ai.paid.how': ['{name} te facture directement, selon ton usage.', '{name} bills you directly, for what you use.'],
  'ai.keyPlaceholder': ['Colle ta clé ici', 'Paste your key here'],
  'ai.getKey': ['Obtenir une clé {name}', 'Get a key from {name}'],
  'ai.localHint': [
    "Aucune clé n'est nécessaire. Plivet s'adresse au modèle qui tourne sur cet ordinateur, à {v}.",
    'No key is needed. Plivet talks to the model running on this computer, at {v}.',
  ],
  'ai.backup.title': ['Fournisseur de secours', 'Fallback provider'],
  'ai.backup.how': [
    'Il prend le relais si le premier ne répond pas. Il lui faut aussi sa clé.',
    'It takes over when the first one does not answer. It needs its own key too.',
  ],
  'ai.backup.none': ['Aucun', 'None'],

  'ai.desc.openrouter_free': ['Pour commencer, avec un quota par jour.', 'To get started, with a daily quota.'],
  'ai.desc.anthropic': ['Les modèles Claude.', 'The Claude models.'],
  'ai.desc.openai': ['Les modèles GPT.', 'The GPT models.'],
  'ai.desc.gemini': ['Les modèles de Google.', "Google's models."],
  'ai.desc.mistral': ['Des modèles français.', 'Models made in France.'],
  'ai.desc.openrouter': ["De nombreux modèles, payés à l'usage.", 'Many models, paid as you go.'],
  'ai.desc.groq': ['Des modèles ouverts, très rapides.', 'Open models, very fast.'],
  'ai.desc.mammouth': ['Plusieurs modèles, un seul compte.', 'Several models, one account.'],
  'ai.desc.inception': ['Mercury, conçu pour la vitesse.', 'Mercury, built for speed.'],
  'ai.desc.local': ['Tes mails restent sur cet ordinateur.', 'Your mail stays on this computer.'],
} satisfies Texts;
