#pragma once

#include <atomic>
#include <istream>
#include <mutex>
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
  Subscription on_end_request(std::function<void()> handler) override;

 private:
  // Shows one line at a time, and nothing more once the end is asked.
  class Lines final : public std::streambuf {
   public:
    explicit Lines(int woken) : woken_(woken) {}

   protected:
    int_type underflow() override;

   private:
    // Answers false once the input has ended or the end is asked.
    bool read_more();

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
  std::mutex mutex_;
  std::weak_ptr<OneShot> on_end_;
  std::thread watcher_;
};

}  // namespace plivet::platform
