#include "base/diagnostics.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <functional>
#include <future>
#include <vector>

#include "base/error.hpp"
#include "support/expect.hpp"

namespace plivet::test {
namespace {

struct Pipe {
  Pipe() { EXPECT_EQ(pipe2(ends.data(), O_CLOEXEC), 0); }
  ~Pipe() {
    close(ends[0]);
    close(ends[1]);
  }
  // What has come through so far, read without waiting.
  std::string drain() const {
    std::string taken;
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    std::array<char, 4096> buffer{};
    for (ssize_t count = 0; (count = read(ends[0], buffer.data(), buffer.size())) > 0;)
      taken.append(buffer.data(), static_cast<std::size_t>(count));
    return taken;
  }
  std::array<int, 2> ends{};
};

// Runs the step on another thread, so that a log that waits for a reader fails the test instead of hanging
// it.
void without_waiting(const Pipe& pipe, const std::function<void()>& step) {
  auto running = std::async(std::launch::async, step);
  if (running.wait_for(std::chrono::seconds(30)) == std::future_status::ready) return;
  ADD_FAILURE() << "the log waited for its reader";
  while (running.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) pipe.drain();
}

void log_all(const Pipe& pipe, DiagnosticSink& sink, const std::vector<std::string>& lines) {
  without_waiting(pipe, [&] {
    for (const std::string& line : lines) sink.write(line);
  });
}

TEST(Diagnostics, AReaderThatStopsReadingLosesLinesButNeverHoldsTheProcess) {
  Pipe pipe;
  DiagnosticSink sink(pipe.ends[1]);
  std::vector<std::string> lines;
  for (int i = 0; i < 1000; ++i) lines.push_back(fmt::format("[passage] {:04} {}", i, std::string(85, 'a')));
  log_all(pipe, sink, lines);

  // What the pipe took is the first lines, whole; the others are counted before the next line that finds
  // room.
  const std::string kept = pipe.drain();
  const auto whole = static_cast<std::size_t>(std::ranges::count(kept, '\n'));
  ASSERT_GT(whole, 0u);
  ASSERT_LT(whole, lines.size());
  std::string first;
  for (std::size_t i = 0; i < whole; ++i) first += lines[i] + '\n';
  EXPECT_EQ(kept, first);
  log_all(pipe, sink, {"[passage] suite"});
  EXPECT_EQ(pipe.drain(), fmt::format("[journal] {} lignes perdues : la sortie d'erreur était pleine\n"
                                      "[passage] suite\n",
                                      lines.size() - whole));
  log_all(pipe, sink, {"[passage] encore"});
  EXPECT_EQ(pipe.drain(), "[passage] encore\n");

  // A line longer than the pipe holds is cut, and ended before the count.
  log_all(pipe, sink, {std::string(1 << 20, 'b')});
  EXPECT_THAT(pipe.drain(), testing::AllOf(Not(IsEmpty()), testing::Each('b')));
  log_all(pipe, sink, {"[passage] après"});
  EXPECT_EQ(pipe.drain(), "\n[journal] 1 ligne perdue : la sortie d'erreur était pleine\n[passage] après\n");
}

TEST(Diagnostics, AReaderThatKeepsUpGetsEveryLineWholeEvenLongerThanThePipe) {
  Pipe pipe;
  DiagnosticSink sink(pipe.ends[1]);
  std::vector<std::string> lines;
  for (int i = 0; i < 200; ++i) lines.push_back(fmt::format("[passage] {} {}", i, std::string(i * 50, 'x')));
  std::string expected;
  for (const std::string& line : lines) expected += line + '\n';

  auto reading = std::async(std::launch::async, [&] {
    std::string taken;
    std::array<char, 512> buffer{};
    while (taken.size() < expected.size()) {
      const ssize_t count = read(pipe.ends[0], buffer.data(), buffer.size());
      if (count <= 0) break;
      taken.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return taken;
  });
  log_all(pipe, sink, lines);
  EXPECT_EQ(reading.get(), expected);
}

TEST(Diagnostics, AReaderThatHasGoneIsNoFailure) {
  Pipe pipe;
  close(pipe.ends[0]);
  pipe.ends[0] = open("/dev/null", O_RDONLY | O_CLOEXEC);
  DiagnosticSink sink(pipe.ends[1]);
  // Writing would raise SIGPIPE, which would end this test's process.
  log_all(pipe, sink, {"[passage] une", "[passage] deux"});
}

TEST(Diagnostics, EveryLogLineGoesThatWay) {
  Pipe pipe;
  const int saved = dup(STDERR_FILENO);
  dup2(pipe.ends[1], STDERR_FILENO);
  without_waiting(pipe, [] {
    for (int i = 0; i < 2000; ++i) log_line("[passage] {} {}", i, std::string(100, 'c'));
  });
  EXPECT_THAT(pipe.drain(), StartsWith("[passage] 0 ccc"));
  log_line("[passage] fin");
  dup2(saved, STDERR_FILENO);
  close(saved);
  EXPECT_THAT(pipe.drain(),
              testing::MatchesRegex("\\[journal\\] [0-9]+ lignes perdues : .*\n\\[passage\\] fin\n"));
}

}  // namespace
}  // namespace plivet::test
