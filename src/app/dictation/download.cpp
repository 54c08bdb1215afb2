#include "app/dictation/download.hpp"

#include "base/encoding.hpp"
#include "base/text.hpp"

namespace plivet::dictation {
namespace {

void stream_body(const Services& services, const std::string& url, std::chrono::seconds stall_limit,
                 const std::function<void(std::string_view, std::optional<uint64_t>)>& receive) {
  bool started = false;
  HttpRequest request{.url = url,
                      .connect_limit = stall_limit,
                      .stall_limit = stall_limit,
                      .on_body = [&](std::string_view bytes, std::optional<uint64_t> announced) {
                        started = true;
                        receive(bytes, announced);
                      }};
  try {
    HttpResponse response = services.http.send(std::move(request), services.lifetime);
    if (!response.ok()) fail("téléchargement impossible : {}", status_text(response.status));
  } catch (const HttpError& error) {
    const char* outcome = started ? "interrompu" : "impossible";
    if (error.kind == HttpError::Kind::timeout && !services.lifetime.expired()) {
      fail("téléchargement {} : le serveur n'a rien envoyé depuis {} secondes", outcome, stall_limit.count());
    }
    fail("téléchargement {} : {}", outcome, error.what());
  }
}

}  // namespace

void download_verified(const Services& services, const std::string& url, const fs::path& destination,
                       const ExpectedFile& expected, DictationProgress& progress) {
  const fs::path partial = fs::path(destination).replace_extension("part");
  const Descriptor file = open_emptied(partial);
  // Nothing of a failed download is kept, since the next attempt starts over; a verified one is renamed
  // first.
  OnExit clean_up([&] {
    std::error_code ignored;
    fs::remove(partial, ignored);
  });
  Sha256 digest;
  uint64_t received = 0;
  bool counted = false;
  auto receive = [&](std::string_view bytes, std::optional<uint64_t> announced) {
    // A maker's engine archive has a length of its own, which only its server tells.
    if (!std::exchange(counted, true) && announced) {
      progress.total = progress.total - expected.counted_bytes + std::min(*announced, expected.most_bytes);
    }
    received += bytes.size();
    if (received > expected.most_bytes) {
      fail("le fichier téléchargé dépasse la taille attendue : rien n'a été installé, réessaie plus tard");
    }
    write_all(file, bytes);
    digest.add(bytes);
    progress.done += bytes.size();
    progress.total = std::max(progress.total, progress.done);
    services.emit("dictation-progress", progress);
  };
  stream_body(services, url, expected.stall_limit, receive);

  if (!text::equals_ignore_ascii_case(hex_encode(digest.finish()), expected.sha256)) {
    fail("le fichier téléchargé n'est pas celui attendu : rien n'a été installé, réessaie plus tard");
  }
  flush_to_disk(file);
  rename_file(partial, destination);
}

}  // namespace plivet::dictation
