#pragma once

#include <functional>
#include <memory>

#include "base/deadline.hpp"
#include "mail/folders/remote_folders.hpp"
#include "mail/imap/syntax.hpp"
#include "mail/net/mail_error.hpp"

namespace plivet {

namespace imap {

class Connection;

// What the server says of a folder as it opens it; 0 for what it leaves out, but for the count: a server that
// gives none has not said that the folder is empty.
struct OpenedFolder {
  std::optional<uint32_t> exists;
  uint32_t uid_validity = 0;
  uint32_t uid_next = 0;
};

struct FolderCounts {
  uint32_t total = 0;
  std::optional<uint32_t> unseen;
};

constexpr std::size_t preview_length = 16384;

// What to fetch of each mail besides its UID and flags. None of these marks it as read.
enum class Fetch {
  flags,
  headers,
  preview,  // the header section and the first preview_length bytes of the text
  whole,
  message_id,  // that header field alone
};

// Both ends included.
struct Range {
  uint32_t first = 0;
  uint32_t last = 0;

  bool empty() const { return last == 0 || first > last; }
  bool holds(uint32_t number) const { return first <= number && number <= last; }
};

enum class Mark { seen, flagged, deleted, gmail_inbox_label };

enum class IdleEnd { new_mail, time_up, hung_up };

}  // namespace imap

struct FetchedMail {
  uint32_t uid = 0;
  bool seen = false;
  std::string raw;   // bytes; empty when only the flags were asked for
  bool cut = false;  // the text stops at the preview's limit, perhaps inside a character
};

// A signed-in IMAP connection (see connect.hpp), for one operation and one thread at a time. Each method is
// one command, and throws MailError. Destroying the session logs out, whatever the server answers.
class ImapSession {
 public:
  // Called as each mail arrives, while the server is still sending the next. It must not use the session.
  using OnMail = std::function<void(FetchedMail)>;

  ImapSession(std::unique_ptr<imap::Connection> connection, const Deadline& deadline);
  ImapSession(ImapSession&&) noexcept;
  ~ImapSession();

  // Interrupts the commands from now on; at first it is the deadline under which the session was opened.
  void set_deadline(const Deadline& deadline);
  const Deadline& deadline() const { return deadline_; }
  // False once the connection broke or a command was interrupted; a refusal leaves it true.
  bool connected() const;

  // Their names in capitals. The server is asked each time.
  std::vector<std::string> capabilities();

  std::vector<folders::ListedFolder> list();
  imap::FolderCounts status(std::string_view folder);
  void create(std::string_view folder);
  void rename(std::string_view from, std::string_view to);
  void remove(std::string_view folder);
  void subscribe(std::string_view folder);
  void unsubscribe(std::string_view folder);
  // The flags are a constant such as "\\Draft \\Seen".
  void append(std::string_view folder, std::string_view flags, std::string_view message);

  // Opens a folder read-only.
  imap::OpenedFolder examine(std::string_view folder);
  // Opens a folder for writing; imap::Selection also leaves it again.
  imap::OpenedFolder select(std::string_view folder);
  // Leaves the folder without expunging it. The outcome is ignored.
  void unselect();
  // Only for a folder opened read-only: any other would be expunged.
  void close();

  // The rest work on the open folder.

  // Ascending, without repeats. Any outside text in the criteria must come from imap::quoted_string.
  Uids uid_search(std::string_view criteria);

  // Only the mails asked for are passed on, and only those that came with their UID and the text asked for:
  // a server may speak of others at any time. An empty list or range sends nothing.
  void fetch(imap::Range sequence_numbers, imap::Fetch what, const OnMail& on_mail);
  void uid_fetch(const Uids& uids, imap::Fetch what, const OnMail& on_mail);
  void uid_fetch_range(imap::Range uids, imap::Fetch what, const OnMail& on_mail);

  // One command each: the caller cuts long lists.
  void uid_store(const Uids& uids, imap::Mark mark, bool set);
  // Each answers those of the UIDs that the server says it copied or moved, all of them when it does not say.
  Uids uid_copy(const Uids& uids, std::string_view to);
  Uids uid_move(const Uids& uids, std::string_view to);
  void uid_expunge(const Uids& uids);
  void expunge();

  // Waits for mail to arrive in a folder that holds `exists` mails.
  imap::IdleEnd idle(Duration longest, uint32_t exists);

  // Ends the session early, to free the server before slow local work. Never fails.
  void logout();

 private:
  imap::Connection& connection();

  std::unique_ptr<imap::Connection> connection_;
  Deadline deadline_;
};

namespace imap {

// Keeps a folder open for writing, and leaves it whatever happens.
class Selection {
 public:
  Selection(ImapSession& session, std::string_view folder)
      : opened(session.select(folder)), session_(session) {}
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  ~Selection() { session_.unselect(); }

  const OpenedFolder opened;

 private:
  ImapSession& session_;
};

}  // namespace imap
}  // namespace plivet
