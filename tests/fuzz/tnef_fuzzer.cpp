#include "checks.hpp"
#include "mail/parse/tnef.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace plivet;
  if (auto files = parse::read_tnef(fuzz::as_bytes(data, size))) fuzz::check_names(*files);
  return 0;
}
