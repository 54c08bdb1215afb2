#include "harness.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

#include "base/error.hpp"

namespace plivet::bench {
namespace {

bool missed = false;

double milliseconds_of(const std::function<void()>& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

void report(std::string_view work, double measured, double reference, std::string_view unit, double limit) {
  const double ratio = measured / reference;
  const bool holds = ratio <= limit;
  missed |= !holds;
  fmt::print("{}  {:<62} {:5.2f}x, at most {:.1f}x  ({:.3g} against {:.3g} {})\n", holds ? "hold" : "MISS",
             work, ratio, limit, measured, reference, unit);
}

void compare(std::string_view work, const std::function<void()>& measured,
             const std::function<void()>& reference, double limit, int rounds) {
  double best_measured = std::numeric_limits<double>::max();
  double best_reference = best_measured;
  for (int round = 0; round < rounds; ++round) {
    best_measured = std::min(best_measured, milliseconds_of(measured));
    best_reference = std::min(best_reference, milliseconds_of(reference));
  }
  report(work, best_measured, best_reference, "ms", limit);
}

}  // namespace plivet::bench

int main() {
  const bool ran = plivet::best_effort("[bench] failed", plivet::bench::measure);
  return ran && !plivet::bench::missed ? 0 : 1;
}
