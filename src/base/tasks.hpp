#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "base/deadline.hpp"

namespace plivet {

// Runs blocking tasks, starting them in order. It grows up to `max_threads` so that no task waits for
// another; with one thread it is a serial worker. A task's failure is logged. Destroying the pool waits for
// every task, so cancel their deadlines first.
class TaskPool {
 public:
  explicit TaskPool(std::size_t max_threads = std::numeric_limits<std::size_t>::max())
      : max_threads_(max_threads) {}
  ~TaskPool();

  void spawn(std::function<void()> task);
  // Returns once no task is queued or running.
  void wait_idle();

 private:
  using Threads = std::list<std::thread>;
  void work(Threads::iterator self);

  const std::size_t max_threads_;
  std::mutex mutex_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  Threads running_;
  Threads finished_;
};

// Lets one piece of work through at a time, as a mutex would, except that a deadline can end the wait.
class OneAtATime {
 public:
  // Held for as long as any copy of it lives.
  using Turn = std::shared_ptr<void>;
  // Waits for the work ahead to end. Answers no turn if `deadline` expires first.
  [[nodiscard]] Turn wait(const Deadline& deadline);

 private:
  void end_turn();

  std::mutex mutex_;
  std::condition_variable changed_;
  bool taken_ = false;
};

// A value that can only be reached under its lock: `cache.lock()->find(key)`.
template <class T>
class Guarded {
 public:
  class Access {
   public:
    Access(std::mutex& mutex, T& value) : lock_(mutex), value_(value) {}
    T* operator->() const { return &value_; }
    T& operator*() const { return value_; }

   private:
    std::unique_lock<std::mutex> lock_;
    T& value_;
  };

  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  Access lock() { return {mutex_, value_}; }
  T copy() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

}  // namespace plivet
