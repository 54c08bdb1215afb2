#pragma once

#include <string>
#include <string_view>

namespace plivet::images {

std::string data_url(std::string_view mime_type, std::string_view bytes);

// Bounds what a mail can make us embed: it may name one large picture thousands of times.
class EmbeddingBudget {
 public:
  // Answers false, and takes nothing, if the picture does not fit in what is left.
  bool take(std::string_view picture);

 private:
  std::size_t bytes_left_ = std::size_t{15} << 20;
};

// Copies a text while replacing pieces of it, from left to right.
class Splicer {
 public:
  explicit Splicer(std::string_view original) : rest_(original) {}
  // The piece is a view into the original, after those already replaced.
  void replace(std::string_view piece, std::string_view replacement);
  std::string finish();

 private:
  std::string_view rest_;
  std::string copy_;
};

}  // namespace plivet::images
