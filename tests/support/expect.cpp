#include "support/expect.hpp"

#include <thread>

#include "base/error.hpp"
#include "base/time.hpp"

namespace plivet::test {

std::string failure_of(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "(no failure)";
}

void wait_until(const std::function<bool()>& condition) {
  const auto limit = std::chrono::steady_clock::now() + 60s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limit) fail("the awaited condition never came true");
    std::this_thread::sleep_for(2ms);
  }
}

}  // namespace plivet::test
