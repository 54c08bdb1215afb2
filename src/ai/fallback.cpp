#include "ai/fallback.hpp"

#include "base/text.hpp"

namespace plivet::ai {

Completion FallbackProvider::complete(const ChatRequest& request) const {
  try {
    return primary_->complete(request);
  } catch (const AiError& error) {
    if (!error.provider_unavailable()) throw;
    log_line("[ia] {} indisponible ({}) : IA de secours {}", primary_->label(),
             text::collapse_spaces(error.what()), backup_->label());
    try {
      return backup_->complete(request);
    } catch (const AiError& backup_error) {
      const bool both_spent =
          error.kind == AiError::Kind::rate_limited && backup_error.kind == AiError::Kind::rate_limited;
      if (both_spent) throw error;
      throw;
    }
  }
}

}  // namespace plivet::ai
