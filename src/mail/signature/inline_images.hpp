#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plivet::signature {

struct InlineImage {
  std::string content_id;  // without angle brackets
  std::string media_type;  // as the data URL has it, in lower case
  std::string bytes;
};

struct InlinedHtml {
  std::string html;
  std::vector<InlineImage> images;  // in order of first appearance, each once
};

// Takes each src="data:image/...;base64,..." out and puts a cid: address in its place, since many mail
// programs show no data URL. One that cannot be used stays as it is.
InlinedHtml inline_data_images(std::string_view html);

}  // namespace plivet::signature
