#pragma once

#include <atomic>
#include <istream>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <thread>

#include "platform/platform.hpp"

namespace plivet::platform {

// Hears SIGTERM, SIGINT and SIGHUP, except one that the process was started to ignore, as by `nohup`. One
// object at a time in a process.
class StandardInput final : public RequestInput {
 public:
  StandardInput();
  ~StandardInput() override;
  StandardInput(const StandardInput&) = delete;
  StandardInput& operator=(const StandardInput&) = delete;

  std::istream& stream() override { return stream_; }
  std::ostream& answers() override { return answers_stream_; }
  Subscription on_end_request(std::function<void()> handler) override;

 private:
  // Shows one line at a time, or a part of a long one, and nothing more once the end is asked.
  class Lines final : public std::streambuf {
   public:
    explicit Lines(int woken) : woken_(woken) {}

   protected:
    int_type underflow() override;
    // Lets go of what has been served, so that a long line is not held here beside the reader's copy.
    int sync() override;

   private:
    // Answers false once the input has ended or the end is asked.
    bool read_more();

    int woken_;
    std::string held_;
    // Part of a line has been shown, and not its end.
    bool within_line_ = false;
  };

  // Keeps what is written until it is flushed, then writes it whole. It waits on a slow client for as long as
  // the client takes, until the end is asked.
  class Answers final : public std::streambuf {
   public:
    explicit Answers(int woken) : woken_(woken) {}

   protected:
    int_type overflow(int_type byte) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override;

   private:
    int woken_;
    std::string held_;
  };

  // Written by the signal handler, and by the destructor to stop `watch`.
  struct Pipe {
    Pipe();
    ~Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int read_end = -1;
    int write_end = -1;
  };

  void watch();

  Pipe wake_;
  std::atomic<bool> closing_ = false;
  Lines lines_{wake_.read_end};
  std::istream stream_{&lines_};
  Answers answers_{wake_.read_end};
  std::ostream answers_stream_{&answers_};
  std::mutex mutex_;
  std::weak_ptr<OneShot> on_end_;
  std::thread watcher_;
};

}  // namespace plivet::platform
