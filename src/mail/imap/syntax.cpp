#include "mail/imap/syntax.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "mail/net/mail_error.hpp"

namespace plivet::imap {
namespace {

void require_one_line(std::string_view text) {
  if (text::has_line_break_or_nul(text)) {
    throw MailError(MailError::Kind::imap,
                    "un saut de ligne ou un caractère nul ne peut pas être envoyé au serveur");
  }
}

}  // namespace

std::string quoted_string(std::string_view text) {
  require_one_line(text);
  std::string quoted = "\"";
  for (char letter : text) {
    if (letter == '"' || letter == '\\') quoted += '\\';
    quoted += letter;
  }
  return quoted + '"';
}

std::string literal_string(std::string_view text) {
  require_one_line(text);
  return fmt::format("{{{}+}}\r\n{}", text.size(), text);
}

Uids sorted_unique(Uids uids) {
  std::ranges::sort(uids);
  uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
  return uids;
}

std::string uid_set(Uids uids) {
  uids = sorted_unique(std::move(uids));
  std::vector<std::string> runs;
  for (std::size_t first = 0, last = 0; first < uids.size(); first = ++last) {
    while (last + 1 < uids.size() && uids[last + 1] == uids[last] + 1) ++last;
    runs.push_back(first == last ? std::to_string(uids[first])
                                 : fmt::format("{}:{}", uids[first], uids[last]));
  }
  return text::join(runs, ",");
}

}  // namespace plivet::imap
