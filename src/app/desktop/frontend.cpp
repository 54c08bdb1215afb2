#include "app/desktop/frontend.hpp"

#include <brotli/decode.h>

#include "base/encoding.hpp"
#include "base/error.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "base/url.hpp"

namespace plivet::desktop {
namespace {

constexpr std::string_view content_policy =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; object-src 'none'; "
    "form-action 'none'; frame-ancestors 'none'";

constexpr std::pair<std::string_view, std::string_view> content_types[] = {
    {".html", "text/html"},    {".js", "text/javascript"}, {".css", "text/css"},
    {".svg", "image/svg+xml"}, {".png", "image/png"},      {".woff2", "font/woff2"},
    {".mp3", "audio/mpeg"},    {".mp4", "video/mp4"},      {".json", "application/json"},
};

std::string content_type_of(std::string_view key) {
  auto* known = find_first(content_types, [&](const auto& type) { return key.ends_with(type.first); });
  return std::string(known ? known->second : "application/octet-stream");
}

std::optional<std::string> decompress(std::string_view compressed) {
  Handle<BrotliDecoderState, BrotliDecoderDestroyInstance> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  const uint8_t* input = unsigned_bytes(compressed);
  std::size_t remaining = compressed.size();
  std::string bytes;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::size_t size = 0;
    result = BrotliDecoderDecompressStream(decoder.get(), &remaining, &input, &size, nullptr, nullptr);
    const uint8_t* output = BrotliDecoderTakeOutput(decoder.get(), &size);
    bytes.append(output, output + size);
  }
  return result == BROTLI_DECODER_RESULT_SUCCESS ? std::optional(std::move(bytes)) : std::nullopt;
}

}  // namespace

std::optional<std::string> Frontend::file(std::string_view key) const {
  const EmbeddedFile* found = find_by(files, &EmbeddedFile::key, key);
  return found ? decompress(found->brotli) : std::nullopt;
}

platform::Resource Frontend::serve(std::string_view path) const {
  std::string asked = percent_decode(text::strip_suffix(path, "/").value_or(path));
  for (const std::string& key : {asked, asked + ".html", asked + "/index.html", std::string("/index.html")}) {
    std::optional<std::string> bytes = file(key);
    if (!bytes) continue;
    platform::Resource resource{std::move(*bytes), content_type_of(key)};
    if (key.ends_with(".html")) {
      // WebKit plays no media from a scheme like ours: the page fetches a file and plays it as a blob.
      resource.content_policy =
          fmt::format("{}; media-src 'self' blob:; script-src 'self' {}", content_policy, script_hashes);
    }
    return resource;
  }
  fail("la page d'accueil manque");
}

}  // namespace plivet::desktop
