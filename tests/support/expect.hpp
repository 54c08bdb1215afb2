#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace plivet::test {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

// The sentence with which the step fails, or "(no failure)".
std::string failure_of(const std::function<void()>& step);

// Returns as soon as another thread or process has made the condition true; throws if it never does.
void wait_until(const std::function<bool()>& condition);

}  // namespace plivet::test
