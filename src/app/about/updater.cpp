#include "app/about/updater.hpp"

#include <sys/utsname.h>

#include "app/about/update_check.hpp"
#include "app/about/versions.hpp"
#include "app/services/shared_state.hpp"
#include "base/encoding.hpp"
#include "base/minisign.hpp"
#include "base/text.hpp"
#include "base/url.hpp"

namespace plivet::about {
namespace {

constexpr std::size_t max_package_bytes = std::size_t{512} << 20;
// A server that stops sending would otherwise hold the update until Plivet ends, and no new try could start.
constexpr std::chrono::seconds patience = 30s;

struct Package {
  std::string url;
  std::string signature;
};
PLIVET_RECORD(Package, url, signature)

// The manifest as the updater reads it: a package for each platform, or one for all.
struct Release {
  std::string version;
  std::optional<std::map<std::string, Package>> platforms;
  std::optional<std::string> url;
  std::optional<std::string> signature;
};
PLIVET_RECORD(Release, version, platforms, url, signature)

struct Progress {
  uint64_t done;
  std::optional<uint64_t> total;
};
PLIVET_RECORD(Progress, done, total)

std::string this_platform() {
  utsname system{};
  uname(&system);
  return fmt::format("linux-{}", static_cast<const char*>(system.machine));
}

std::optional<Package> package_for_this_platform(const Release& release) {
  if (!release.platforms) {
    if (!release.url || !release.signature)
      fail("la description de la nouvelle version ne donne pas son paquet");
    return Package{*release.url, *release.signature};
  }
  auto found = release.platforms->find(this_platform());
  return found == release.platforms->end() ? std::nullopt : std::optional(found->second);
}

HttpRequest given_up_when_stalled(HttpRequest request) {
  request.connect_limit = patience;
  request.stall_limit = patience;
  return request;
}

// What went wrong in the exchange, when the user can make something of it.
std::string why(const HttpError& error) {
  switch (error.kind) {
    case HttpError::Kind::timeout:
      return " : délai dépassé";
    case HttpError::Kind::connect:
      return " : connexion impossible";
    default:
      return "";
  }
}

// The failure, said as what could not be done.
HttpResponse send(const Services& services, HttpRequest request, std::string_view what_failed) {
  try {
    return services.http.send(given_up_when_stalled(std::move(request)), services.lifetime);
  } catch (const HttpError& error) {
    fail("{}{}", what_failed, why(error));
  }
}

std::optional<Release> fetch_release(const Services& services) {
  constexpr int no_content = 204;
  HttpResponse response =
      send(services, manifest_request(services.maker), "le serveur des mises à jour n'a pas répondu");
  if (response.status == no_content) return std::nullopt;
  if (!response.ok()) fail("le serveur des mises à jour a refusé la demande : erreur {}", response.status);
  return value_or_fail(json::try_read<Release>(response.body),
                       "la description de la nouvelle version est illisible");
}

std::string fetch_package(const Services& services, const std::string& url) {
  // Read in the clear, the package could be swapped for an older one that the maker once signed.
  const std::optional<Url> address = Url::parse(url);
  if (!address || address->scheme != "https") fail("le paquet n'est pas proposé à une adresse https");
  std::string package;
  HttpRequest request{
      .url = url,
      .headers = {{"Accept", "application/octet-stream"}, {"User-Agent", user_agent()}},
      .allow_redirect = only_to_https,
      .on_body =
          [&](std::string_view bytes, std::optional<uint64_t> total) {
            if (package.size() + bytes.size() > max_package_bytes) fail("le paquet est trop volumineux");
            services.emit("update-progress", Progress{package.size() + bytes.size(), total});
            package += bytes;
          },
  };
  HttpResponse response = send(services, std::move(request), "le téléchargement n'a pas abouti");
  if (!response.ok()) fail("le téléchargement n'a pas abouti : erreur {}", response.status);
  return package;
}

// The key and the signature are minisign's files, in base64. Whichever part of the signature does not hold,
// the package is not the maker's.
void verify(const DownloadedUpdate& update, const MakerSettings& maker) {
  auto decode = [](std::string_view file) { return base64_decode(text::trim(file)).value_or(""); };
  try {
    verify_minisign(update.package, decode(update.signature), decode(maker.update_public_key));
  } catch (const Error&) {
    fail("la signature du paquet n'est pas celle de l'éditeur");
  }
}

// Without a product page in this build, no download button stands beside the sentence. What failed is said
// between parentheses, so it holds none of its own.
[[noreturn]] void fail_to_update(const Services& services, std::string_view what_failed) {
  if (services.maker.product_page_url.empty())
    fail("Mise à jour automatique impossible pour l'instant ({}).", what_failed);
  fail(
      "Mise à jour automatique impossible pour l'instant ({}). Tu peux télécharger la nouvelle version sur "
      "le site.",
      what_failed);
}

std::optional<DownloadedUpdate> fetch_update(const Services& services) {
  if (services.maker.update_manifest_url.empty()) fail("cette version n'a pas de source de mises à jour");
  if (services.maker.update_public_key.empty())
    fail("cette version n'a pas de clé pour vérifier une mise à jour");
  std::optional<Release> release = fetch_release(services);
  if (!release) return std::nullopt;
  std::string version(without_leading_v(release->version));
  if (!is_newer(version, app_version())) return std::nullopt;
  std::optional<Package> package = package_for_this_platform(*release);
  if (!package) return std::nullopt;

  DownloadedUpdate update{version, package->signature, fetch_package(services, package->url)};
  verify(update, services.maker);
  return update;
}

}  // namespace

std::optional<std::string> download_update(const Services& services) {
  PendingUpdate& pending = services.state.pending_update;
  auto download = [&](const Services& stoppable) -> std::optional<std::string> {
    // A second request waits for the download under way, and takes what it kept. A stop ends the wait too.
    const OneAtATime::Turn turn = services.state.update_download.wait(stoppable.lifetime);
    if (!turn) return std::nullopt;
    if (auto kept = pending.lock(); *kept) return (*kept)->version;
    try {
      std::optional<DownloadedUpdate> update = fetch_update(stoppable);
      if (!update || stoppable.lifetime.expired()) return std::nullopt;
      return pending.lock()->emplace(std::move(*update)).version;
    } catch (const Error& error) {
      fail_to_update(services, error.what());
    }
  };
  return services.state.update_downloads.run(services, "téléchargement de la mise à jour annulé", download);
}

void cancel_update_download(const Services& services) {
  services.state.update_downloads.stop(services);
}

void install_update(const Services& services) {
  DownloadedUpdate update = value_or_fail(std::exchange(*services.state.pending_update.lock(), std::nullopt),
                                          "aucune mise à jour prête : vérifie d'abord les mises à jour");
  try {
    verify(update, services.maker);
    services.state.outbox.drain(services.lifetime);
    services.platform.installer.install(update.package);
  } catch (const Error& error) {
    fail_to_update(services, error.what());
  }
}

}  // namespace plivet::about
