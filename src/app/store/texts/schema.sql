-- Each table as it was first released; schema.cpp adds the later columns.

CREATE TABLE IF NOT EXISTS accounts (
  id TEXT PRIMARY KEY,
  config TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS messages (
  account_id TEXT NOT NULL,
  folder TEXT NOT NULL,
  uid INTEGER NOT NULL,
  seen INTEGER NOT NULL,
  date TEXT NOT NULL,
  email TEXT NOT NULL,
  PRIMARY KEY (account_id, folder, uid)
);

CREATE TABLE IF NOT EXISTS triage (
  account_id TEXT NOT NULL,
  folder TEXT NOT NULL,
  uid INTEGER NOT NULL,
  classification TEXT NOT NULL,
  summary TEXT,
  needs_reply INTEGER NOT NULL DEFAULT 0,
  model TEXT,
  signals TEXT NOT NULL,
  classified_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (account_id, folder, uid)
);

CREATE TABLE IF NOT EXISTS settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS replies (
  account_id TEXT NOT NULL,
  folder TEXT NOT NULL,
  uid INTEGER NOT NULL,
  sent_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (account_id, folder, uid)
);

-- Choix faits à la main (clic droit) : séparés du tri, un nouveau tri ne les efface pas.
CREATE TABLE IF NOT EXISTS user_choices (
  account_id TEXT NOT NULL,
  folder TEXT NOT NULL,
  uid INTEGER NOT NULL,
  bucket TEXT,
  category TEXT,
  PRIMARY KEY (account_id, folder, uid)
);

CREATE TABLE IF NOT EXISTS sender_rules (
  sender TEXT PRIMARY KEY,
  bucket TEXT,
  category TEXT,
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS folders (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  parent_id TEXT,
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);

-- Réponses envoyées depuis Plivet : l'IA s'en inspire pour les suivantes.
CREATE TABLE IF NOT EXISTS reply_memory (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  account_id TEXT NOT NULL,
  sender TEXT NOT NULL,
  category TEXT,
  subject TEXT NOT NULL,
  instruction TEXT,
  ai_draft TEXT,
  sent TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);

-- Derniers dossiers lus sur le serveur, pour les afficher tout de suite au lancement.
CREATE TABLE IF NOT EXISTS remote_folders (
  account_id TEXT PRIMARY KEY,
  data TEXT NOT NULL,
  refreshed_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS presets (
  id TEXT PRIMARY KEY,
  data TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);

-- Réponses préparées mais pas encore envoyées (écrites dans Plivet, par l'IA, sur Telegram ou
-- par un agent), rattachées au mail auquel elles répondent.
CREATE TABLE IF NOT EXISTS reply_drafts (
  account_id TEXT NOT NULL,
  folder TEXT NOT NULL,
  uid INTEGER NOT NULL,
  body TEXT NOT NULL,
  ai_draft TEXT,
  instruction TEXT,
  updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (account_id, folder, uid)
);

CREATE TABLE IF NOT EXISTS stars (
  account_id TEXT NOT NULL,
  folder TEXT NOT NULL,
  uid INTEGER NOT NULL,
  starred_at TEXT NOT NULL DEFAULT (datetime('now')),
  PRIMARY KEY (account_id, folder, uid)
);

CREATE TABLE IF NOT EXISTS reminders (
  account_id TEXT NOT NULL,
  folder TEXT NOT NULL,
  uid INTEGER NOT NULL,
  at TEXT NOT NULL,
  sent INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (account_id, folder, uid)
);

CREATE TABLE IF NOT EXISTS folder_state (
  account_id TEXT NOT NULL,
  folder TEXT NOT NULL,
  uid_validity INTEGER NOT NULL,
  last_uid INTEGER NOT NULL,
  PRIMARY KEY (account_id, folder)
);

CREATE TABLE IF NOT EXISTS ai_labels (
  account_id TEXT NOT NULL,
  folder TEXT NOT NULL,
  uid INTEGER NOT NULL,
  folder_id TEXT,
  PRIMARY KEY (account_id, folder, uid)
);

CREATE TABLE IF NOT EXISTS scheduled_sends (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  account_id TEXT NOT NULL,
  send_at TEXT NOT NULL,
  job TEXT NOT NULL,
  recipients TEXT NOT NULL,
  subject TEXT NOT NULL,
  preview TEXT NOT NULL,
  folder TEXT,
  uid INTEGER,
  attempts INTEGER NOT NULL DEFAULT 0,
  error TEXT,
  claimed_at TEXT,
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);

-- A reply on its way to a mail, from whichever process sends it, until the mail is marked answered. A claim
-- past `expires_at` is void: the process that took it ended before it could let go.
CREATE TABLE IF NOT EXISTS leaving_replies (
  account_id TEXT NOT NULL,
  folder TEXT NOT NULL,
  uid INTEGER NOT NULL,
  claim TEXT NOT NULL,
  expires_at TEXT NOT NULL,
  PRIMARY KEY (account_id, folder, uid)
);

-- Mail moved from the inbox, with `bin` the folder that holds it now, a bin or any other. What was known of it
-- stays under its inbox UID, and its Message-ID finds it again when it comes back to the inbox; once the bin
-- that holds it is emptied, nothing can.
CREATE TABLE IF NOT EXISTS binned_mails (
  account_id TEXT NOT NULL,
  uid INTEGER NOT NULL,
  message_id TEXT NOT NULL,
  bin TEXT NOT NULL,
  binned_at TEXT NOT NULL,
  PRIMARY KEY (account_id, uid)
);

-- Mail of a folder that the server has renumbered. What was known of it waits under the folder's set-aside label
-- and its former UID, and its Message-ID gives it back once the mail is stored under its new UID.
CREATE TABLE IF NOT EXISTS renumbered_mails (
  account_id TEXT NOT NULL,
  folder TEXT NOT NULL,
  uid INTEGER NOT NULL,
  message_id TEXT NOT NULL,
  PRIMARY KEY (account_id, folder, uid)
);
