#include "base/http.hpp"

#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet {
namespace {

constexpr std::size_t max_redirects = 10;

Url checked_url(const HttpRequest& request) {
  auto url = Url::parse(request.url);
  if (!url) throw HttpError(HttpError::Kind::other, "adresse invalide");
  for (const HttpHeader& header : request.headers) {
    if (text::has_line_break_or_nul(header.value)) {
      throw HttpError(HttpError::Kind::other, fmt::format("valeur invalide pour l'en-tête {}", header.name));
    }
  }
  return *url;
}

std::optional<Url> redirect_target(const Url& from, const HttpResponse& response) {
  constexpr int redirects[] = {301, 302, 303, 307, 308};
  auto location = response.header("location");
  if (!location || !contains(redirects, response.status)) return std::nullopt;
  return from.resolve(*location);
}

void turn_into_get(HttpRequest& request) {
  request.method = "GET";
  request.body.clear();
  std::erase_if(request.headers, [](const HttpHeader& header) {
    return text::equals_ignore_ascii_case(header.name, "content-type");
  });
}

}  // namespace

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  const HttpHeader* found = find_first(
      headers, [&](const HttpHeader& header) { return text::equals_ignore_ascii_case(header.name, name); });
  return found ? std::optional(found->value) : std::nullopt;
}

HttpResponse HttpClient::send(HttpRequest request, const Deadline& deadline) {
  Url url = checked_url(request);
  for (std::size_t visited = 1;; ++visited) {
    request.url = url.text;
    HttpResponse response = exchange(request, deadline);
    auto next = redirect_target(url, response);
    if (!next || (request.allow_redirect && !request.allow_redirect(*next, visited))) return response;
    if (visited > max_redirects) throw HttpError(HttpError::Kind::other, "trop de redirections");

    if (!next->same_origin(url)) std::erase_if(request.headers, std::mem_fn(&HttpHeader::secret));
    if (response.status <= 303) turn_into_get(request);
    url = *next;
  }
}

std::string status_text(int status) {
  static constexpr std::pair<int, std::string_view> reasons[] = {
      {400, "requête invalide"},
      {401, "accès non autorisé"},
      {403, "accès interdit"},
      {404, "introuvable"},
      {408, "délai dépassé"},
      {410, "n'existe plus"},
      {429, "trop de demandes"},
      {500, "erreur interne du serveur"},
      {502, "passerelle en erreur"},
      {503, "service indisponible"},
      {504, "délai de la passerelle dépassé"},
  };
  for (const auto& [code, reason] : reasons) {
    if (code == status) return fmt::format("{} ({})", status, reason);
  }
  return std::to_string(status);
}

}  // namespace plivet
