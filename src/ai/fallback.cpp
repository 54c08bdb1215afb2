#include "ai/fallback.hpp"

#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::ai {
namespace {

// As opposed to a fault of the request or of the answer, which another provider would not cure.
bool provider_is_unavailable(const AiError& error) {
  using enum AiError::Kind;
  if (error.kind != status) return error.kind != unexpected && error.kind != truncated;
  if (error.code == 400) return text::contains_any(text::lower(error.body), {"credit", "billing", "quota"});
  return contains(std::array{401, 402, 403, 404, 408, 429}, error.code) || error.code / 100 == 5;
}

}  // namespace

Completion FallbackProvider::complete(const ChatRequest& request) const {
  try {
    return primary_->complete(request);
  } catch (const AiError& error) {
    if (!provider_is_unavailable(error)) throw;
    log_line("[ia] {} indisponible ({}) : IA de secours {}", primary_->label(),
             text::collapse_spaces(error.what()), backup_->label());
  }
  return backup_->complete(request);
}

}  // namespace plivet::ai
