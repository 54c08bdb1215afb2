#include <algorithm>

#include "base/error.hpp"
#include "corpus.hpp"
#include "harness.hpp"
#include "mail/mime/gmime.hpp"
#include "mail/parse/message.hpp"

namespace plivet::bench {
namespace {

void decode_text(GMimeObject*, GMimeObject* part, void*) {
  if (GMIME_IS_TEXT_PART(part)) g_free(g_mime_text_part_get_text(GMIME_TEXT_PART(part)));
}

void parse_with_gmime(std::string_view raw) {
  const mime::Object<GMimeStream> stream = mime::stream_of(raw);
  const mime::Object<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  const mime::Object<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
  if (message) g_mime_message_foreach(message.get(), decode_text, nullptr);
}

}  // namespace

void measure() {
  mime::initialise_gmime();
  const std::vector<std::string> mails = real_mails(5000);
  compare(
      "parsing 5,000 mails, against GMime's own parse and decode",
      [&] {
        for (const std::string& raw : mails)
          value_or_fail(parse::parse_message(raw, "me", "1", {}), "unreadable mail");
      },
      [&] { std::ranges::for_each(mails, parse_with_gmime); }, 2, 7);
}

}  // namespace plivet::bench
