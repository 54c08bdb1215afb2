#include "ai/error.hpp"

#include "base/http.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet {
namespace {

constexpr std::size_t kept_body_chars = 500;

std::string moment_of_resumption(std::optional<Instant> reset, const Clock& clock) {
  reset = ai::credible_reset(reset, clock);
  if (!reset) return "demain";
  using std::chrono::days;
  LocalTime local = clock.zone().to_local(*reset);
  bool today = floor<days>(local) == floor<days>(clock.local_now());
  return fmt::format("{} à {}", today ? "aujourd'hui" : "demain", format_time("%H:%M", local));
}

}  // namespace

AiError AiError::network(std::string_view cause) {
  return {Kind::network, fmt::format("requête réseau impossible : {}", cause)};
}

AiError AiError::status(int code, std::string_view body) {
  body = text::first_chars(body, kept_body_chars);
  AiError error(Kind::status, text::is_blank(body)
                                  ? fmt::format("le fournisseur a répondu {}", status_text(code))
                                  : fmt::format("le fournisseur a répondu {} : {}", code, body));
  error.code = code;
  error.body = body;
  return error;
}

AiError AiError::unexpected(std::string_view detail) {
  return {Kind::unexpected, fmt::format("réponse inattendue du fournisseur : {}", detail)};
}

AiError AiError::missing_key(std::string_view provider_label) {
  return {Kind::missing_key, fmt::format("clé API manquante pour {}", provider_label)};
}

AiError AiError::truncated(std::string_view model) {
  return {Kind::truncated,
          fmt::format("réponse du modèle coupée avant la fin ({}) : réessayez ou choisissez un autre modèle",
                      model)};
}

AiError AiError::rate_limited(std::string_view provider_id, std::optional<Instant> reset,
                              const Clock& clock) {
  AiError error(Kind::rate_limited, ai::rate_limit_text(reset, clock));
  error.reset = ai::credible_reset(reset, clock);
  error.provider_id = provider_id;
  return error;
}

bool AiError::provider_unavailable() const {
  if (kind != Kind::status) return kind != Kind::unexpected && kind != Kind::truncated;
  if (code == 400)
    return refuses_key() || text::contains_any(text::lower(body), {"credit", "billing", "quota"});
  return contains(std::array{401, 402, 403, 404, 408, 429}, code) || code / 100 == 5;
}

bool AiError::refuses_key() const {
  if (kind != Kind::status) return false;
  // Gemini answers a wrong key with 400.
  return code == 401 || code == 403 ||
         (code == 400 && text::contains_any(body, {"API_KEY_INVALID", "API key not valid"}));
}

std::optional<Instant> ai::credible_reset(std::optional<Instant> announced, const Clock& clock) {
  using std::chrono::days;
  if (!announced || *announced <= clock.now()) return std::nullopt;
  const LocalTime tomorrow = floor<days>(clock.local_now()) + days(1);
  if (floor<days>(clock.zone().to_local(*announced)) > tomorrow) return std::nullopt;
  return announced;
}

std::string ai::rate_limit_text(std::optional<Instant> reset, const Clock& clock) {
  return fmt::format(
      "limite du jour atteinte chez ton fournisseur d'IA (OpenRouter gratuit : 50 demandes par jour). Le tri "
      "reprend {}. Pour ne plus être bloqué : 10 $ de crédit chez OpenRouter (une seule fois) passent la "
      "limite à 1000 demandes par jour, ou choisis un autre fournisseur dans Réglages → IA.",
      moment_of_resumption(reset, clock));
}

}  // namespace plivet
