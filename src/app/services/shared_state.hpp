#pragma once

#include <map>
#include <set>
#include <tuple>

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
#include "core/compose.hpp"

namespace plivet {

// A draft that this process put in a folder, under the numbering that the folder had then.
struct KeptCopy {
  ForwardOf place;
  uint32_t uid_validity = 0;
};
// A mail that a reply answers, by account, folder and UID.
using AnsweredMail = std::tuple<std::string, std::string, uint32_t>;
// By the mail that each copy answers.
using KeptReplies = std::map<AnsweredMail, KeptCopy>;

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
  // The copy in Drafts of each reply that the page kept there while it was still being written, by account,
  // folder and UID of the mail it answers: kept again, the reply takes the copy's place, and sent, it removes
  // it.
  Guarded<KeptReplies> kept_replies;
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
