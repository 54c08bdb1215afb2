#include "base/minisign.hpp"

#include <sodium.h>

#include "base/encoding.hpp"
#include "base/error.hpp"
#include "base/text.hpp"

namespace plivet {
namespace {

// A key or a signature, as its line in a file holds it.
struct Tagged {
  std::string algorithm;
  std::string key_id;
  std::string value;
};

constexpr std::size_t algorithm_size = 2;
constexpr std::size_t key_id_size = 8;

std::string_view line_of(std::string_view file, std::size_t index) {
  std::vector<std::string_view> lines = text::lines(file);
  return index < lines.size() ? lines[index] : "";
}

std::string decode(std::string_view line, std::size_t size) {
  std::optional<std::string> bytes = base64_decode(line);
  if (!bytes || bytes->size() != size) fail("Invalid encoding in minisign data");
  return *bytes;
}

Tagged decode_tagged(std::string_view line, std::size_t value_size) {
  std::string bytes = decode(line, algorithm_size + key_id_size + value_size);
  return {bytes.substr(0, algorithm_size), bytes.substr(algorithm_size, key_id_size),
          bytes.substr(algorithm_size + key_id_size)};
}

std::string blake2b(std::string_view bytes) {
  std::string digest(crypto_generichash_BYTES_MAX, '\0');
  crypto_generichash(unsigned_buffer(digest), digest.size(), unsigned_bytes(bytes), bytes.size(), nullptr, 0);
  return digest;
}

bool is_signed(std::string_view message, std::string_view signature, const Tagged& key) {
  return crypto_sign_verify_detached(unsigned_bytes(signature), unsigned_bytes(message), message.size(),
                                     unsigned_bytes(key.value)) == 0;
}

}  // namespace

void verify_minisign(std::string_view bytes, std::string_view signature_file,
                     std::string_view public_key_file) {
  if (sodium_init() < 0) fail("libsodium could not start");
  Tagged key = decode_tagged(line_of(public_key_file, 1), crypto_sign_PUBLICKEYBYTES);
  Tagged signature = decode_tagged(line_of(signature_file, 1), crypto_sign_BYTES);
  std::string_view comment = text::strip_prefix(line_of(signature_file, 2), "trusted comment: ").value_or("");
  std::string comment_signature = decode(line_of(signature_file, 3), crypto_sign_BYTES);

  if (signature.key_id != key.key_id)
    fail("The signature was created with a different key than the one provided");
  // "ED" signs a digest of the file; the older "Ed" signs the file itself.
  bool content_is_signed = signature.algorithm == "ED" ? is_signed(blake2b(bytes), signature.value, key)
                                                       : is_signed(bytes, signature.value, key);
  if (!content_is_signed || !is_signed(signature.value + std::string(comment), comment_signature, key)) {
    fail("The signature verification failed");
  }
}

}  // namespace plivet
