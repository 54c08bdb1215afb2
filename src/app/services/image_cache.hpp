#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/tasks.hpp"

namespace plivet {

// Remote images by address. It is emptied whole when it would grow past 64 MiB.
class ImageCache {
 public:
  // Null records a fetch that gave no image, so that it is not tried again.
  using DataUrl = std::shared_ptr<const std::string>;

  std::optional<DataUrl> find(const std::string& address);
  void insert(const std::string& address, DataUrl image);

 private:
  struct Contents {
    std::unordered_map<std::string, DataUrl> images;
    std::size_t bytes = 0;
  };
  Guarded<Contents> contents_;
};

}  // namespace plivet
