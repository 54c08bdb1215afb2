#include "platform/linux/request_input.hpp"

#include <unistd.h>

#include <csignal>
#include <future>
#include <thread>

#include "support/expect.hpp"

namespace plivet::test {
namespace {

constexpr std::size_t part = 1 << 16;

// Standard input is the read end of a pipe while it lives. Answers the write end.
class PipedInput {
 public:
  PipedInput() {
    std::array<int, 2> ends{};
    if (pipe(ends.data()) != 0 || dup2(ends[0], STDIN_FILENO) < 0) throw std::runtime_error("no pipe");
    close(ends[0]);
    write_end_ = ends[1];
  }
  ~PipedInput() {
    close_writing();
    dup2(kept_, STDIN_FILENO);
    close(kept_);
  }
  PipedInput(const PipedInput&) = delete;
  PipedInput& operator=(const PipedInput&) = delete;

  void write_all(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t written = write(write_end_, bytes.data(), bytes.size());
      if (written <= 0) throw std::runtime_error("no writing");
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }
  void close_writing() {
    if (write_end_ >= 0) close(std::exchange(write_end_, -1));
  }

 private:
  int kept_ = dup(STDIN_FILENO);
  int write_end_ = -1;
};

// How many bytes one reading of less than `part` gives, in a line that goes on.
std::size_t read_part(std::istream& stream) {
  static std::string piece(part, '\0');
  stream.getline(piece.data(), static_cast<std::streamsize>(piece.size()));
  const auto taken = static_cast<std::size_t>(stream.gcount());
  if (stream.fail() && !stream.eof() && !stream.bad()) stream.clear();
  return taken;
}

TEST(StandardInput, ALineWithoutEndIsShownInPartsRatherThanGathered) {
  PipedInput piped;
  platform::StandardInput input;
  const std::size_t length = std::size_t{4} << 20;
  std::promise<void> read_before_its_end;
  std::future<void> told = read_before_its_end.get_future();
  std::future_status told_in_time{};
  std::thread writer([&] {
    piped.write_all(std::string(length, 'x'));
    // Should the input wait for the end of the line, it gets it only after this.
    told_in_time = told.wait_for(30s);
    piped.write_all("\nnext\n");
    piped.close_writing();
  });

  // The last part might wait for the byte after it.
  std::size_t read = 0;
  while (read + part < length) read += read_part(input.stream());
  read_before_its_end.set_value();
  std::string rest, next;
  std::getline(input.stream(), rest);
  std::getline(input.stream(), next);
  writer.join();
  EXPECT_EQ(told_in_time, std::future_status::ready);
  EXPECT_EQ(read + rest.size(), length);
  EXPECT_EQ(next, "next");
}

// A request cut there would be taken for a whole one.
TEST(StandardInputDeathTest, TheEndAskedWithinALineFailsTheReading) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        PipedInput piped;
        std::thread([&] {
          piped.write_all(std::string(std::size_t{2} << 20, 'x'));
          piped.close_writing();
        }).detach();
        bool failed = false;
        {
          // Gone before the end, so that its thread is not left behind.
          platform::StandardInput input;
          read_part(input.stream());
          std::raise(SIGTERM);
          while (input.stream() && read_part(input.stream()) > 0) {
          }
          failed = input.stream().bad();
        }
        _exit(failed ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace plivet::test
