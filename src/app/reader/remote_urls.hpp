#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/image_cache.hpp"

// Takes the addresses from which a page would load pictures out of sanitised HTML.
namespace plivet::images {

struct RemoteUrl {
  std::string_view text;   // a piece of the HTML
  bool invisible = false;  // its element is hidden, or two pixels across at most
};

// By the address as the HTML writes it.
using FetchedImages = std::map<std::string_view, ImageCache::DataUrl>;

// In the order of the text.
std::vector<RemoteUrl> collect_remote_urls(std::string_view html);

// A looser test, which also holds for any url() that is not embedded.
bool has_remote_content(std::string_view html);

// Puts a transparent pixel in place of each address.
std::string blank_remote_urls(std::string_view html, const std::vector<RemoteUrl>& urls);

// Puts in the fetched images. The pixel that stands for each other one ends in "#absent", and the page hides
// it.
std::string replace_remote_urls(std::string_view html, const std::vector<RemoteUrl>& urls,
                                const FetchedImages& fetched);

}  // namespace plivet::images
