-- A listing picks its mails from these two without reading any.
CREATE INDEX IF NOT EXISTS messages_by_date ON messages (account_id, folder, date, uid);
CREATE INDEX IF NOT EXISTS unseen_messages_by_date ON messages (account_id, folder, date, uid) WHERE seen = 0;

-- Sorting looks at a sender's other mail. A query uses this index only if it repeats the expression, whose
-- guard keeps one row of broken JSON from failing every write.
CREATE INDEX IF NOT EXISTS messages_by_sender ON messages (
  account_id, folder, CASE WHEN json_valid(email) THEN lower(json_extract(email, '$.from.email')) END, date, uid);

-- A sender's earlier verdicts, found without stepping over the mails that were never sorted. For it, each
-- verdict holds copies of its mail's sender and date. The first two triggers copy them whenever a verdict's
-- key is set (triggers share no code, hence one statement twice); the other two set the key again, to itself,
-- whenever the mail is written, whoever writes it.
CREATE INDEX IF NOT EXISTS triage_by_sender ON triage (account_id, folder, mail_sender, mail_date, uid);

CREATE TRIGGER IF NOT EXISTS new_verdict_copies_its_mail AFTER INSERT ON triage BEGIN
  UPDATE triage SET (mail_sender, mail_date) = (
    SELECT CASE WHEN json_valid(email) THEN lower(json_extract(email, '$.from.email')) END, date
    FROM messages WHERE account_id = new.account_id AND folder = new.folder AND uid = new.uid)
  WHERE account_id = new.account_id AND folder = new.folder AND uid = new.uid;
END;

CREATE TRIGGER IF NOT EXISTS verdict_copies_its_mail AFTER UPDATE OF account_id, folder, uid ON triage BEGIN
  UPDATE triage SET (mail_sender, mail_date) = (
    SELECT CASE WHEN json_valid(email) THEN lower(json_extract(email, '$.from.email')) END, date
    FROM messages WHERE account_id = new.account_id AND folder = new.folder AND uid = new.uid)
  WHERE account_id = new.account_id AND folder = new.folder AND uid = new.uid;
END;

-- A verdict can outlive its mail, which may be stored again later.
CREATE TRIGGER IF NOT EXISTS stored_mail_reaches_its_verdict AFTER INSERT ON messages BEGIN
  UPDATE triage SET uid = uid WHERE account_id = new.account_id AND folder = new.folder AND uid = new.uid;
END;

CREATE TRIGGER IF NOT EXISTS rewritten_mail_reaches_its_verdict AFTER UPDATE OF email, date ON messages
WHEN new.email != old.email OR new.date != old.date BEGIN
  UPDATE triage SET uid = uid WHERE account_id = new.account_id AND folder = new.folder AND uid = new.uid;
END;

-- The flag is stored after the text of the mail, so finding it without an index would read every mail.
CREATE INDEX IF NOT EXISTS flagged_messages ON messages (account_id, folder, uid) WHERE flagged = 1;

-- The same holds for the time of arrival, which every mail check asks about.
CREATE INDEX IF NOT EXISTS messages_by_arrival ON messages (account_id, folder, received_at, uid);

-- A mail restored from a bin is found among those that went there by its Message-ID.
CREATE INDEX IF NOT EXISTS binned_mails_by_id ON binned_mails (account_id, message_id);

-- Each mail stored after a renumbering looks there for what was known of it.
CREATE INDEX IF NOT EXISTS renumbered_mails_by_id ON renumbered_mails (account_id, folder, message_id);
