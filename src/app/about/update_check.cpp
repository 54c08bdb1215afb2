#include "app/about/update_check.hpp"

#include "app/about/versions.hpp"
#include "base/text.hpp"

namespace plivet::about {
namespace {

struct Manifest {
  std::string version;
  std::optional<std::string> notes;
};
PLIVET_RECORD(Manifest, version, notes)

Manifest fetch_manifest(const Services& services) {
  HttpRequest request = manifest_request(services.maker);
  auto response = best_effort([&] { return services.http.send(request, services.lifetime.within(15s)); });
  // Past the statuses that refuse, the body alone tells whether it is a manifest.
  if (!response || (response->status >= 400 && response->status <= 599)) {
    fail("Impossible de joindre le site de Plivet. Vérifie ta connexion et réessaie.");
  }
  return value_or_fail(json::try_read<Manifest>(response->body),
                       "Réponse du site illisible : ce n'est pas la description d'une version.");
}

}  // namespace

HttpRequest manifest_request(const MakerSettings& maker) {
  if (maker.update_manifest_url.empty()) fail("Cette version de Plivet n'a pas de source de mises à jour.");
  return {
      .url = maker.update_manifest_url,
      .headers = {{"User-Agent", user_agent()}},
      // Read in the clear, the manifest could be anyone's, and offer as newer a package that the maker once
      // signed.
      .allow_redirect = only_to_https,
  };
}

UpdateInfo check_update(const Services& services) {
  Manifest manifest = fetch_manifest(services);
  const std::string& product_page = services.maker.product_page_url;
  return {
      .current = std::string(app_version()),
      .latest = std::string(without_leading_v(manifest.version)),
      .available = version_parts(manifest.version) > version_parts(app_version()),
      .notes = text::non_blank(manifest.notes) ? manifest.notes : std::nullopt,
      .download_url = product_page.empty() ? "" : product_page + "/#telecharger",
  };
}

}  // namespace plivet::about
