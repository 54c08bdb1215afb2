#pragma once

#include "app/reader/remote_urls.hpp"
#include "app/services/services.hpp"

namespace plivet::images {

// The images of one mail, from the cache or the network. It never fails: tracking pixels, private addresses
// and whatever cannot be had or is no image are simply left out.
FetchedImages fetch_remote_images(const Services& services, const std::vector<RemoteUrl>& urls);

// The type of image that the bytes are, whatever their server calls them.
std::optional<std::string_view> sniff_image_type(std::string_view bytes);

}  // namespace plivet::images
