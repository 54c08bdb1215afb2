#include "app/dictation/download.hpp"

#include "base/encoding.hpp"
#include "base/text.hpp"

namespace plivet::dictation {
namespace {

void stream_body(const Services& services, const std::string& url,
                 const std::function<void(std::string_view)>& receive) {
  bool started = false;
  HttpRequest request{.url = url, .on_body = [&](std::string_view bytes, std::optional<uint64_t>) {
                        started = true;
                        receive(bytes);
                      }};
  try {
    HttpResponse response = services.http.send(std::move(request), services.lifetime);
    if (!response.ok()) fail("téléchargement impossible : {}", status_text(response.status));
  } catch (const HttpError& error) {
    fail("téléchargement {} : {}", started ? "interrompu" : "impossible", error.what());
  }
}

}  // namespace

void download_verified(const Services& services, const std::string& url, const fs::path& destination,
                       std::string_view sha256, DictationProgress& progress) {
  const fs::path partial = fs::path(destination).replace_extension("part");
  const Descriptor file = open_emptied(partial);
  Sha256 digest;
  stream_body(services, url, [&](std::string_view bytes) {
    write_all(file, bytes);
    digest.add(bytes);
    progress.done += bytes.size();
    services.emit("dictation-progress", progress);
  });

  if (!text::equals_ignore_ascii_case(hex_encode(digest.finish()), sha256)) {
    best_effort([&] { fs::remove(partial); });
    fail("le fichier téléchargé n'est pas celui attendu : rien n'a été installé, réessaie plus tard");
  }
  flush_to_disk(file);
  rename_file(partial, destination);
}

}  // namespace plivet::dictation
