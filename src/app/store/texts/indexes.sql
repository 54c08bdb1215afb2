-- A listing picks its mails from these two without reading any.
CREATE INDEX IF NOT EXISTS messages_by_date ON messages (account_id, folder, date, uid);
CREATE INDEX IF NOT EXISTS unseen_messages_by_date ON messages (account_id, folder, date, uid) WHERE seen = 0;
