#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "base/deadline.hpp"

namespace plivet {

// Knows whether mail is on its way to a server, so that quitting can let it get there. A sent mail counts
// until its copy is in Sent, which is seconds after the user was told that it had left.
class Outbox {
 public:
  // The mail counts for as long as any copy of its ticket lives.
  using Ticket = std::shared_ptr<void>;
  [[nodiscard]] Ticket enter();

  bool holds_mail();
  // While it is, work that sends of its own accord starts no further mail, which the end would cut off.
  bool draining();

  // Returns once no mail is on its way, or after a minute.
  void drain(const Deadline& lifetime);

 private:
  void leave();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t mails_ = 0;
  std::size_t drains_ = 0;
};

}  // namespace plivet
