-- A listing picks its mails from these two without reading any.
CREATE INDEX IF NOT EXISTS messages_by_date ON messages (account_id, folder, date, uid);
CREATE INDEX IF NOT EXISTS unseen_messages_by_date ON messages (account_id, folder, date, uid) WHERE seen = 0;

-- Sorting looks at a sender's other mail. A query uses this index only if it repeats the expression, whose
-- guard keeps one row of broken JSON from failing every write.
CREATE INDEX IF NOT EXISTS messages_by_sender ON messages (
  account_id, folder, CASE WHEN json_valid(email) THEN lower(json_extract(email, '$.from.email')) END, date, uid);

-- The flag is stored after the text of the mail, so finding it without an index would read every mail.
CREATE INDEX IF NOT EXISTS flagged_messages ON messages (account_id, folder, uid) WHERE flagged = 1;

-- The same holds for the time of arrival, which every mail check asks about.
CREATE INDEX IF NOT EXISTS messages_by_arrival ON messages (account_id, folder, received_at, uid);
