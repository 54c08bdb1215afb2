#pragma once

#include <optional>
#include <string>

#include "base/clock.hpp"
#include "base/error.hpp"

namespace plivet {

// Why a language model gave no usable answer. Like any Error, its text is the sentence that the user reads.
class AiError : public Error {
 public:
  enum class Kind { network, status, unexpected, missing_key, truncated, rate_limited };

  static AiError network(std::string_view cause);
  static AiError status(int code, std::string_view body);
  static AiError unexpected(std::string_view detail);
  static AiError missing_key(std::string_view provider_label);
  static AiError truncated(std::string_view model);
  // The daily quota of that provider is spent.
  static AiError rate_limited(std::string_view provider_id, std::optional<Instant> reset, const Clock& clock);

  // The provider is unreachable, refuses the key, or is out of credit or quota, as opposed to a fault of the
  // request or of the answer: another provider may answer, and the mails asked about are not to blame.
  bool provider_unavailable() const;
  // The provider turns the key down: it is wrong, revoked or expired.
  bool refuses_key() const;

  Kind kind;
  int code = 0;                  // of `status`
  std::string body;              // of `status`: the start of the provider's answer
  std::optional<Instant> reset;  // of `rate_limited`, when the provider says
  std::string provider_id;       // of `rate_limited`: whose quota it is, perhaps a fallback's

 private:
  AiError(Kind kind, const std::string& sentence) : Error(sentence), kind(kind) {}
};

namespace ai {

// A daily quota starts again by tomorrow. A reset announced for a time already past, or for a later day, is
// taken as unknown, so that a pause never outlasts what its text tells the user.
std::optional<Instant> credible_reset(std::optional<Instant> announced, const Clock& clock);

// Explains a spent daily quota, and when sorting resumes.
std::string rate_limit_text(std::optional<Instant> reset, const Clock& clock);

}  // namespace ai
}  // namespace plivet
