#pragma once

#include <memory>

#include "base/http.hpp"
#include "base/maker.hpp"

namespace plivet::test {

//   --background     start the background work too
//   --services URL   send each request for https://HOST/PATH to URL/HOST/PATH
//   --maker JSON     maker's settings in place of the build's: {"update_manifest_url": "..."}
struct Options {
  Options(int argc, char** argv);

  bool background = false;
  std::unique_ptr<HttpClient> http = std::make_unique<CurlClient>();
  MakerSettings maker = MakerSettings::of_this_build();
};

}  // namespace plivet::test
