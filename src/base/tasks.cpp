#include "base/tasks.hpp"

#include "base/error.hpp"

namespace plivet {

TaskPool::~TaskPool() {
  wait_idle();
  for (std::thread& thread : finished_) thread.join();
}

void TaskPool::spawn(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  for (std::thread& thread : finished_) thread.join();
  finished_.clear();

  if (running_.size() < max_threads_) {
    Threads started(1);
    started.front() = std::thread(&TaskPool::work, this, started.begin());
    running_.splice(running_.end(), started);
  }
  queue_.push_back(std::move(task));
}

void TaskPool::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return running_.empty(); });
}

// A thread ends as soon as the queue is empty: starting one costs far less than any task here.
void TaskPool::work(Threads::iterator self) {
  std::unique_lock lock(mutex_);
  while (!queue_.empty()) {
    std::function<void()> task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    best_effort("[plivet] tâche interrompue", std::exchange(task, nullptr));
    lock.lock();
  }
  finished_.splice(finished_.end(), running_, self);
  idle_.notify_all();
}

OneAtATime::Turn OneAtATime::wait(const Deadline& deadline) {
  const Subscription waker = deadline.on_expiry([this] {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
  });
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !taken_ || deadline.expired(); });
  if (deadline.expired()) return nullptr;
  taken_ = true;
  return {this, std::mem_fn(&OneAtATime::end_turn)};
}

void OneAtATime::end_turn() {
  std::lock_guard lock(mutex_);
  taken_ = false;
  changed_.notify_all();
}

}  // namespace plivet
