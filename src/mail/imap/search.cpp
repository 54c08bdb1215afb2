#include "mail/imap/search.hpp"

#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::imap {
namespace {

// RFC 7888's limit for a server that announces only LITERAL-.
constexpr std::size_t longest_small_literal = 4096;

std::string search_criteria(std::string_view query, bool gmail) {
  auto argument = [](std::string_view words) {
    return text::is_ascii(words) ? quoted_string(words) : literal_string(words);
  };
  if (gmail) return "X-GM-RAW " + argument(query);
  return text::join(
      mapped(text::tokens(query), [&](std::string_view word) { return "TEXT " + argument(word); }), " ");
}

// Common accented letters lose their accent; whatever else is not ASCII separates words.
std::string fold_for_search(std::string_view query) {
  constexpr std::u32string_view accented = U"ÀÂÄÇÈÉÊËÔÖàáâäçèéêëíîïóôöùúûü";
  constexpr std::u32string_view plain = U"AAACEEEEOOaaaaceeeeiiiooouuuu";
  std::string folded = text::translate(text::composed(query), accented, plain);
  std::ranges::replace_if(
      folded, [](unsigned char byte) { return byte > 127; }, ' ');
  return text::collapse_spaces(folded);
}

bool takes_literal(ImapSession& session, std::size_t length) {
  auto offered = session.capabilities();
  return contains(offered, "LITERAL+") || (contains(offered, "LITERAL-") && length <= longest_small_literal);
}

}  // namespace

Uids search_text(ImapSession& session, std::string_view query, bool gmail) {
  std::string words = text::collapse_spaces(text::translate(query, U"\"\\", U"  "));
  if (!text::is_ascii(words) && takes_literal(session, words.size())) {
    try {
      return session.uid_search("CHARSET UTF-8 " + search_criteria(words, gmail));
    } catch (const MailError&) {
      // Only a refusal calls for another try: a broken connection must not read as "nothing found".
      if (!session.connected()) throw;
    }
  }
  std::string folded = fold_for_search(words);
  return folded.empty() ? Uids() : session.uid_search(search_criteria(folded, gmail));
}

}  // namespace plivet::imap
