#include "mail/imap/session.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/imap/answers.hpp"
#include "mail/imap/connection.hpp"

namespace plivet {
namespace {

using imap::quoted_string;
using imap::uid_set;

constexpr Duration logout_limit = 5s;
constexpr Duration start_of_idle_limit = 1min;
constexpr Duration end_of_idle_limit = 10s;

std::string_view items_for(imap::Fetch what) {
  switch (what) {
    case imap::Fetch::flags:
      return "(UID FLAGS)";
    case imap::Fetch::headers:
      return "(UID FLAGS BODY.PEEK[HEADER])";
    case imap::Fetch::preview:
      static_assert(imap::preview_length == 16384);
      return "(UID FLAGS BODY.PEEK[HEADER] BODY.PEEK[TEXT]<0.16384>)";
    case imap::Fetch::message_id:
      return "(UID FLAGS BODY.PEEK[HEADER.FIELDS (MESSAGE-ID)])";
    case imap::Fetch::whole:
      break;
  }
  return "(UID FLAGS BODY.PEEK[])";
}

std::string_view item_for(imap::Mark mark) {
  switch (mark) {
    case imap::Mark::seen:
      return R"(FLAGS.SILENT (\Seen))";
    case imap::Mark::flagged:
      return R"(FLAGS.SILENT (\Flagged))";
    case imap::Mark::deleted:
      return R"(FLAGS.SILENT (\Deleted))";
    case imap::Mark::gmail_inbox_label:
      break;
  }
  return R"(X-GM-LABELS (\Inbox))";
}

imap::Connection::Wanted responses(std::string_view keyword) {
  return [keyword](const imap::Response& response) { return response.is(keyword); };
}

imap::OpenedFolder open_folder(imap::Connection& connection, std::string_view verb, std::string_view folder) {
  bool counted = false;
  auto describes_folder = [&](const imap::Response& response) {
    counted |= response.is("EXISTS");
    return response.is("EXISTS") || response.is("OK [UIDVALIDITY") || response.is("OK [UIDNEXT");
  };
  imap::OpenedFolder opened = imap::opened_folder_in(
      *connection.query(fmt::format("{} {}", verb, quoted_string(folder)), describes_folder));
  if (!counted) opened.exists.reset();
  return opened;
}

// A server also sends FETCH unasked, when another program changes a mail's flags or labels.
bool may_bring(const imap::Response& response, imap::Fetch what) {
  if (!response.is("FETCH")) return false;
  const std::string items = text::ascii_upper(response.outline);
  return what == imap::Fetch::flags ? text::contains(items, "UID")
                                    : text::contains_any(items, {"BODY[", "RFC822"});
}

// `asked_for` takes a sequence number and a UID. A mail whose text the server sends twice is passed on once,
// or it would be stored, counted and sorted twice; a second answer about flags alone is news of them.
template <class Test>
void fetch_matching(imap::Connection& connection, std::string_view request, imap::Fetch what, Test asked_for,
                    const ImapSession::OnMail& on_mail) {
  auto wanted = [&](const imap::Response& response) { return may_bring(response, what); };
  std::unordered_set<uint32_t> passed_on;
  connection.query(fmt::format("{} {}", request, items_for(what)), wanted,
                   [&](const mailimap_msg_att& answer) {
                     auto mail = imap::fetched_body(answer, what);
                     if (!mail || !asked_for(imap::sequence_number_of(answer), mail->uid)) return;
                     if (what == imap::Fetch::flags || passed_on.insert(mail->uid).second) {
                       on_mail(std::move(*mail));
                     }
                   });
}

// Follows a folder's message count through the responses that come unasked.
struct MessageCount {
  void follow(std::string_view response) {
    auto words = text::tokens(response);
    auto number =
        words.size() == 3 && words[0] == "*" ? text::parse_integer<uint32_t>(words[1]) : std::nullopt;
    if (!number) return;
    if (text::equals_ignore_ascii_case(words[2], "EXISTS")) {
      grew |= *number > count;
      count = *number;
    } else if (text::equals_ignore_ascii_case(words[2], "EXPUNGE") && count > 0) {
      // Else a mail that arrives after one left would not look like news.
      --count;
    }
  }

  uint32_t count = 0;
  bool grew = false;
};

// The source UIDs of the COPYUID code that a completion such as "OK [COPYUID 7 1:3,5 10:13] done" carries, as
// ranges: a server may write a range that holds far more UIDs than it copied. None when it carries none that
// reads.
std::optional<std::vector<imap::Range>> copied_ranges(std::string_view completion) {
  if (!text::starts_with_ignore_ascii_case(completion, "OK")) return std::nullopt;
  auto code = text::strip_prefix(text::trim_start(completion.substr(2)), "[");
  const std::vector<std::string_view> words = code ? text::tokens(*code) : std::vector<std::string_view>();
  if (words.size() < 3 || !text::equals_ignore_ascii_case(words[0], "COPYUID")) return std::nullopt;
  std::vector<imap::Range> ranges;
  for (std::string_view item : text::split(words[2], ",")) {
    auto ends = text::split_first(item, ":");
    auto first = text::parse_integer<uint32_t>(ends ? ends->first : item);
    auto last = ends ? text::parse_integer<uint32_t>(ends->second) : first;
    if (!first || !last || *first == 0 || *last == 0) return std::nullopt;
    ranges.push_back({std::min(*first, *last), std::max(*first, *last)});
  }
  return ranges;
}

// Those of the UIDs that the ranges hold, all of them without ranges.
Uids named_in(const Uids& uids, const std::optional<std::vector<imap::Range>>& ranges) {
  if (!ranges) return uids;
  return filtered(uids, [&](uint32_t uid) {
    return std::ranges::any_of(*ranges, [&](const imap::Range& range) { return range.holds(uid); });
  });
}

}  // namespace

ImapSession::ImapSession(std::unique_ptr<imap::Connection> connection, const Deadline& deadline)
    : connection_(std::move(connection)), deadline_(deadline) {
  set_deadline(deadline);
}

ImapSession::ImapSession(ImapSession&&) noexcept = default;

ImapSession::~ImapSession() {
  logout();
}

void ImapSession::logout() {
  auto connection = std::move(connection_);
  if (!connection || !connection->usable()) return;
  best_effort([&] {
    connection->stream().set_deadline(deadline_.within(logout_limit));
    connection->run("LOGOUT");
  });
}

imap::Connection& ImapSession::connection() {
  if (!connection_) throw MailError(MailError::Kind::imap, "session terminée");
  return *connection_;
}

bool ImapSession::connected() const {
  return connection_ && connection_->usable();
}

void ImapSession::set_deadline(const Deadline& deadline) {
  deadline_ = deadline;
  connection().stream().set_deadline(deadline);
}

std::vector<std::string> ImapSession::capabilities() {
  return imap::capabilities_in(*connection().query("CAPABILITY", responses("CAPABILITY")));
}

std::vector<folders::ListedFolder> ImapSession::list() {
  // libetpan would keep a name up to its first NUL, which may be the name of another folder. No command can
  // name such a folder anyway, so it is left out.
  auto listed = [](const imap::Response& response) {
    return response.is("LIST") && response.bytes.find('\0') == std::string::npos;
  };
  return imap::folders_in(*connection().query(R"(LIST "" *)", listed));
}

imap::FolderCounts ImapSession::status(std::string_view folder) {
  return imap::counts_in(*connection().query(
      fmt::format("STATUS {} (MESSAGES UNSEEN)", quoted_string(folder)), responses("STATUS")));
}

void ImapSession::create(std::string_view folder) {
  connection().run("CREATE " + quoted_string(folder));
}

void ImapSession::rename(std::string_view from, std::string_view to) {
  connection().run(fmt::format("RENAME {} {}", quoted_string(from), quoted_string(to)));
}

void ImapSession::remove(std::string_view folder) {
  connection().run("DELETE " + quoted_string(folder));
}

void ImapSession::subscribe(std::string_view folder) {
  connection().run("SUBSCRIBE " + quoted_string(folder));
}

void ImapSession::unsubscribe(std::string_view folder) {
  connection().run("UNSUBSCRIBE " + quoted_string(folder));
}

void ImapSession::append(std::string_view folder, std::string_view flags, std::string_view message) {
  connection().begin(fmt::format("APPEND {} ({}) {{{}}}", quoted_string(folder), flags, message.size()));
  connection().expect_continuation();
  connection().send_line(message);
  connection().finish();
}

imap::OpenedFolder ImapSession::examine(std::string_view folder) {
  return open_folder(connection(), "EXAMINE", folder);
}

imap::OpenedFolder ImapSession::select(std::string_view folder) {
  return open_folder(connection(), "SELECT", folder);
}

void ImapSession::unselect() {
  best_effort([&] { connection().run("UNSELECT"); });
}

void ImapSession::close() {
  connection().run("CLOSE");
}

Uids ImapSession::uid_search(std::string_view criteria) {
  return imap::search_hits_in(
      *connection().query(fmt::format("UID SEARCH {}", criteria), responses("SEARCH")));
}

void ImapSession::fetch(imap::Range sequence_numbers, imap::Fetch what, const OnMail& on_mail) {
  if (sequence_numbers.empty()) return;
  auto asked_for = [&](uint32_t number, uint32_t) { return sequence_numbers.holds(number); };
  fetch_matching(connection(), fmt::format("FETCH {}:{}", sequence_numbers.first, sequence_numbers.last),
                 what, asked_for, on_mail);
}

void ImapSession::uid_fetch(const Uids& uids, imap::Fetch what, const OnMail& on_mail) {
  if (uids.empty()) return;
  Uids sorted = imap::sorted_unique(uids);
  auto asked_for = [&](uint32_t, uint32_t uid) { return std::ranges::binary_search(sorted, uid); };
  fetch_matching(connection(), fmt::format("UID FETCH {}", imap::uid_set(sorted)), what, asked_for, on_mail);
}

void ImapSession::uid_fetch_range(imap::Range uids, imap::Fetch what, const OnMail& on_mail) {
  if (uids.empty()) return;
  auto asked_for = [&](uint32_t, uint32_t uid) { return uids.holds(uid); };
  fetch_matching(connection(), fmt::format("UID FETCH {}:{}", uids.first, uids.last), what, asked_for,
                 on_mail);
}

void ImapSession::uid_store(const Uids& uids, imap::Mark mark, bool set) {
  connection().run(fmt::format("UID STORE {} {}{}", uid_set(uids), set ? '+' : '-', item_for(mark)));
}

Uids ImapSession::uid_copy(const Uids& uids, std::string_view to) {
  const std::string completion =
      connection().run(fmt::format("UID COPY {} {}", uid_set(uids), quoted_string(to)));
  return named_in(uids, copied_ranges(completion));
}

Uids ImapSession::uid_move(const Uids& uids, std::string_view to) {
  // A server tells what it moved in an untagged OK before its EXPUNGE responses, or in its completion, and
  // may tell it in several parts.
  std::optional<std::vector<imap::Range>> moved;
  auto note = [&](std::string_view status) {
    auto ranges = copied_ranges(status);
    if (!ranges) return;
    if (!moved) moved.emplace();
    plivet::append(*moved, std::move(*ranges));
  };
  const std::string completion = connection().run(
      fmt::format("UID MOVE {} {}", uid_set(uids), quoted_string(to)), [&](std::string_view response) {
        if (auto status = text::strip_prefix(response, "* ")) note(*status);
      });
  note(completion);
  return named_in(uids, moved);
}

void ImapSession::uid_expunge(const Uids& uids) {
  connection().run("UID EXPUNGE " + uid_set(uids));
}

void ImapSession::expunge() {
  connection().run("EXPUNGE");
}

imap::IdleEnd ImapSession::idle(Duration longest, uint32_t exists) {
  imap::Connection& server = connection();
  MessageCount mails{exists};
  OnExit restore_deadline([&] { server.stream().set_deadline(deadline_); });

  server.stream().set_deadline(deadline_.within(start_of_idle_limit));
  server.begin("IDLE");
  server.expect_continuation([&](std::string_view response) { mails.follow(response); });

  // Waiting for news is silence by design.
  server.stream().set_stall_limit(std::nullopt);
  OnExit restore_stall_limit([&] { server.stream().set_stall_limit(imap::Connection::stall_limit); });
  server.stream().set_deadline(deadline_.within(longest));
  try {
    while (!mails.grew) {
      auto response = server.read_outline();
      if (!response) return imap::IdleEnd::hung_up;
      mails.follow(*response);
    }
  } catch (const MailError& error) {
    if (error.kind != MailError::Kind::timeout || deadline_.expired()) throw;
  }

  server.stream().set_deadline(deadline_.within(end_of_idle_limit));
  best_effort([&] {
    server.send_line("DONE");
    server.finish();
  });
  return mails.grew ? imap::IdleEnd::new_mail : imap::IdleEnd::time_up;
}

}  // namespace plivet
