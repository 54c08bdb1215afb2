#include "checks.hpp"
#include "mail/parse/message.hpp"
#include "mail/parse/raw.hpp"

namespace plivet::fuzz {
namespace {

void check_mail(std::string_view raw) {
  const std::optional<mime::Message> message = parse::read_message(raw);
  if (!message) return;
  for (const bool cut : {false, true}) {
    require_storable(parse::parse_listing_message(raw, "account", "1", Instant(), cut).value());
  }
  check_names(parse::list_attachments(*message));
  for (const mime::Part& part : message->html_body()) {
    if (part.has_text()) check_sanitized(part.text());
  }
}

}  // namespace
}  // namespace plivet::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  plivet::fuzz::check_mail(plivet::fuzz::as_bytes(data, size));
  return 0;
}
