#include "app/about/updater.hpp"

#include <sys/utsname.h>

#include "app/about/update_check.hpp"
#include "app/about/versions.hpp"
#include "app/services/shared_state.hpp"
#include "base/encoding.hpp"
#include "base/minisign.hpp"
#include "base/text.hpp"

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
    if (!release.url || !release.signature) fail("the release names no signed package");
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

std::optional<Release> fetch_release(const Services& services) {
  constexpr int no_content = 204;
  HttpResponse response =
      services.http.send(given_up_when_stalled(manifest_request(services.maker)), services.lifetime);
  if (response.status == no_content) return std::nullopt;
  if (!response.ok()) fail("Could not fetch a valid release JSON from the remote");
  return json::read<Release>(response.body);
}

std::string fetch_package(const Services& services, const std::string& url) {
  std::string package;
  HttpRequest request{
      .url = url,
      .headers = {{"Accept", "application/octet-stream"}, {"User-Agent", user_agent()}},
      .on_body =
          [&](std::string_view bytes, std::optional<uint64_t> total) {
            if (package.size() + bytes.size() > max_package_bytes) fail("the package is too large");
            services.emit("update-progress", Progress{package.size() + bytes.size(), total});
            package += bytes;
          },
  };
  HttpResponse response = services.http.send(given_up_when_stalled(std::move(request)), services.lifetime);
  if (!response.ok()) fail("Download request failed with status: {}", status_text(response.status));
  return package;
}

// The key and the signature are minisign's files, in base64.
void verify(const DownloadedUpdate& update, const MakerSettings& maker) {
  auto decode = [](std::string_view file) { return base64_decode(text::trim(file)).value_or(""); };
  verify_minisign(update.package, decode(update.signature), decode(maker.update_public_key));
}

std::optional<DownloadedUpdate> fetch_update(const Services& services) {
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
      fail(
          "Mise à jour automatique impossible pour l'instant ({}). Tu peux télécharger la nouvelle version "
          "sur le site.",
          error.what());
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
  verify(update, services.maker);
  services.state.outbox.drain(services.lifetime);
  services.platform.installer.install(update.package);
}

}  // namespace plivet::about
