#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Bytes travel in std::string, like text.
namespace plivet {

// As C libraries take them.
inline const unsigned char* unsigned_bytes(std::string_view bytes) {
  return reinterpret_cast<const unsigned char*>(bytes.data());
}
inline unsigned char* unsigned_buffer(std::string& bytes) {
  return reinterpret_cast<unsigned char*>(bytes.data());
}

// Standard alphabet, padded. Decoding is strict.
std::string base64_encode(std::string_view bytes);
std::optional<std::string> base64_decode(std::string_view text);
// URL-safe alphabet, not padded.
std::string base64url_encode(std::string_view bytes);
std::optional<std::string> base64url_decode(std::string_view text);

std::string hex_encode(std::string_view bytes);

// Fit for secrets.
std::string random_bytes(std::size_t count);

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  void add(std::string_view bytes);
  // The 32 bytes of the digest.
  std::string finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

std::string sha256(std::string_view bytes);

}  // namespace plivet
