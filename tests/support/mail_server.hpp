#pragma once

#include <map>

#include "base/process.hpp"
#include "core/account.hpp"
#include "mail/imap/session.hpp"
#include "support/test_app.hpp"

namespace plivet::test {

inline const std::string alice = "alice@example.test";
inline const std::string bob = "bob@example.test";

// The wire name of "Archivé", which both users have beside INBOX, Drafts, Sent, Junk and Trash.
inline const std::string archive_folder = "Archiv&AOk-";

struct SampleMail {
  std::string from = "Paul Martin <paul@client.example>";
  std::string to = alice;
  std::string subject = "Bonjour";
  std::string body = "Un petit mot.";
  std::string date = "Tue, 10 Mar 2026 09:00:00 +0100";
  std::string message_id;                 // without brackets; by default, one of its own
  std::vector<std::string> more_headers;  // whole lines, without their ending

  // As plain text in UTF-8.
  std::string raw() const;
};

// Stores an account whose password is "secret".
AccountConfig store_account(TestApp& app, AccountConfig account);

// A private Dovecot, for IMAP and for submission to its two users (see mailserver/serve.py).
class MailServer {
 public:
  struct Endpoints {
    uint16_t imap, imaps, smtp, smtps, relay;
    std::string folder;
  };

  MailServer();
  ~MailServer();

  const Endpoints& endpoints() const { return endpoints_; }
  // As after a crash: every connection is cut, and the mail is kept.
  void restart();
  // Its id is the address.
  AccountConfig account(const std::string& user = alice, Security security = Security::tls) const;

  // Answers the new mail's UID. The flags are as in "\\Seen \\Flagged".
  uint32_t deliver(const SampleMail& mail, std::string_view folder = "INBOX", std::string_view flags = "",
                   const std::string& user = alice);
  uint32_t deliver_raw(std::string_view raw, std::string_view folder = "INBOX", std::string_view flags = "",
                       const std::string& user = alice);

  // Whole, lowest UID first.
  std::vector<FetchedMail> mails(std::string_view folder, const std::string& user = alice);
  // Of the mails that match a search, such as "SEEN" or "FLAGGED".
  Uids uids(std::string_view folder, std::string_view criteria = "ALL", const std::string& user = alice);
  std::vector<std::string> folder_paths(const std::string& user = alice);

  // For all else that another mail program might do. Leave no folder open on it.
  ImapSession& session(const std::string& user = alice);

 private:
  SystemClock clock_;
  ChildProcess process_;
  Endpoints endpoints_;
  std::map<std::string, ImapSession> sessions_;
};

// A base of its own, so that the server outlives the application's tasks.
struct WithMailServer {
  MailServer server;
};

// The application with Alice's account on a server of its own.
struct MailApp : WithMailServer, TestApp {
  AccountConfig account = store_account(*this, server.account());
};

}  // namespace plivet::test
