#pragma once

#include <set>

#include "app/services/account_locks.hpp"
#include "app/services/image_cache.hpp"
#include "app/services/message_cache.hpp"
#include "app/services/outbox.hpp"
#include "app/services/pending_update.hpp"
#include "app/services/remote_state.hpp"
#include "app/services/stoppable_work.hpp"
#include "app/services/telegram_state.hpp"
#include "base/encoding.hpp"
#include "base/tasks.hpp"

namespace plivet {

// What features keep in memory for the life of the process. Each member brings its own lock.
struct SharedState {
  AccountLocks account_locks;
  MessageCache messages;
  ImageCache images;
  Outbox outbox;
  PendingUpdate pending_update;
  Guarded<std::set<MailRef>> announced_mails;
  RemoteState remote;
  TelegramState telegram;
  // Held by an installation of dictation: a page reloaded during one can start another, which would write
  // into the same partial files.
  std::mutex dictation_installation;
  // The engines at work on a recording, which the user can stop.
  StoppableWork transcriptions;
  // Taken by a download of an update: a page reloaded during one can ask for another, which would fetch the
  // same package a second time beside it.
  OneAtATime update_download;
  StoppableWork update_downloads;
  // Marks the scheduled sends that this run claims, so that the next run tells them from its own.
  const std::string run_id = hex_encode(random_bytes(16));
};

}  // namespace plivet
