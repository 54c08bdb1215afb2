#pragma once

#include <functional>
#include <string_view>

// A benchmark is a program that defines `measure`. Each figure is a ratio of two measures taken in one run,
// so that it says little about the machine. The program fails if a figure misses its limit.
namespace plivet::bench {

void measure();

// Prints the ratio, its limit, and whether it holds.
void report(std::string_view work, double measured, double reference, std::string_view unit, double limit);

// Times both steps in turns, so that a busy machine slows them alike, and reports the best time of each.
void compare(std::string_view work, const std::function<void()>& measured,
             const std::function<void()>& reference, double limit, int rounds = 15);

}  // namespace plivet::bench
