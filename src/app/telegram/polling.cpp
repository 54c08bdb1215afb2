#include "app/telegram/polling.hpp"

#include "app/bot/bot_api.hpp"
#include "app/bot/linked_chat.hpp"
#include "app/remote/chat.hpp"
#include "app/remote/messages.hpp"
#include "app/remote/requests.hpp"
#include "app/services/shared_state.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::telegram {
namespace {

constexpr auto poll_patience = 50s;
constexpr Duration pause_after_failure = 30s;
// Each attempt may ask the user to unlock it.
constexpr Duration pause_for_keyring = 10min;
// What `TelegramState::drafts_told_in` holds when no message is known to have come after the drafts' news.
constexpr int64_t untold = std::numeric_limits<int64_t>::max();
// Telegram gives at most 100 updates at a time: a repeat comes within two answers.
constexpr std::size_t updates_remembered = 200;

Services become_reader(const Services& services, std::optional<Deadline>& reader) {
  if (reader) reader->cancel();
  reader = services.lifetime.child();
  return services.with_lifetime(*reader);
}

// The chat's latest message that the user had before them as they wrote this one.
std::optional<int64_t> seen_up_to(const Message& message) {
  if (message.reply_to_message) return message.reply_to_message->message_id;
  // Telegram numbers a chat's messages from 1.
  if (message.message_id && *message.message_id > 0) return *message.message_id - 1;
  return std::nullopt;
}

void answer(const Services& services, const Message& message, const remote::Written& written) {
  auto tell = [&](const std::string& text) { best_effort([&] { send_to_linked_chat(services, text); }); };
  if (message.text && command_argument(*message.text, "start")) {
    return tell(remote::signed_text("je suis de retour.\n\n{}", remote::help_text));
  }
  if (!message.text && !message.voice) return;
  try {
    remote::handle_message(services, message.text, written);
  } catch (const std::exception& error) {
    tell(remote::signed_text("je n'ai pas pu le faire : {}", error.what()));
  }
}

// The user goes on writing while a message is being answered, so one may cross the news of the drafts. One
// that answers a message from before that news, such as the card of a draft since replaced, means what that
// showed.
class Answerer {
 public:
  explicit Answerer(const Services& services) : services_(services) {}

  void take(const Message& message) {
    const auto& drafts = services_.state.remote.drafts;
    const remote::Drafts before = drafts.copy();
    const std::optional<int64_t> seen = seen_up_to(message);
    TelegramState& telegram = services_.state.telegram;
    const int64_t unplaced_before = telegram.unplaced_sends;
    const int64_t last_sent_before = telegram.last_sent_id;
    // One that does not tell where it stands in the chat may have been written before the latest cards.
    answer(services_, message,
           {.knows_drafts = seen && *seen >= telegram.drafts_told_in,
            .drafts_replaced_others = telegram.drafts_replaced_others,
            .read_past_drafts = seen && *seen > telegram.drafts_told_in,
            .seen_up_to = seen});
    // Where Telegram did not say which message told of the drafts, none is known to come after it until one
    // that Plivet sends later is placed.
    const bool placed = telegram.unplaced_sends == unplaced_before;
    if (drafts.copy() != before) {
      telegram.drafts_told_in = placed ? telegram.last_sent_id.load() : untold;
      telegram.drafts_replaced_others = !before.empty();
    } else if (telegram.drafts_told_in == untold && placed && telegram.last_sent_id > last_sent_before) {
      telegram.drafts_told_in = telegram.last_sent_id.load();
    }
  }

 private:
  const Services& services_;
};

// A locked keyring is waited for: it does not end the link.
std::optional<Link> await_link(const Services& reading) {
  do {
    if (auto link = best_effort("[telegram] jeton", [&] { return load_link(reading); })) return *link;
  } while (reading.lifetime.sleep(pause_for_keyring));
  return std::nullopt;
}

void pause_after(const Services& reading, const Error& error) {
  if (!reading.lifetime.expired()) log_line("[telegram] {}", error.what());
  reading.lifetime.sleep(pause_after_failure);
}

std::vector<Update> next_updates(const Services& reading, const Link& link, int64_t offset) {
  try {
    return get_updates(reading, link.token, offset, poll_patience);
  } catch (const Error& error) {
    pause_after(reading, error);
    return {};
  }
}

// Telegram forgets a message before it is acted on, so that one in hand when Plivet stops is not acted on
// again at the next start. Failing that, the message comes again at the next poll.
bool forget_up_to(const Services& reading, const Link& link, int64_t offset) {
  try {
    confirm_updates(reading, link.token, offset);
    return true;
  } catch (const Error& error) {
    pause_after(reading, error);
    return false;
  }
}

// Only the reading ends with the link. A message in hand is seen through, since it may be sending a mail.
void poll_loop(const Services& services, const Services& reading) {
  Answerer answerer(services);
  int64_t offset = 0;
  // An update that comes again is a message acted on already, and acting on it twice would file or send
  // twice. Its number alone tells it: Telegram may number the updates lower again after a quiet week.
  std::vector<int64_t> taken;
  while (!reading.lifetime.expired()) {
    const auto link = await_link(reading);
    if (!link) return reading.lifetime.cancel();
    for (const Update& update : next_updates(reading, *link, offset)) {
      if (reading.lifetime.expired()) return;
      const bool repeated = contains(taken, update.update_id);
      const bool in_linked_chat = !repeated && update.message && update.message->chat.id == link->chat_id;
      if (in_linked_chat && !forget_up_to(reading, *link, update.update_id + 1)) break;
      offset = update.update_id + 1;
      if (repeated) continue;
      taken.push_back(update.update_id);
      if (taken.size() > updates_remembered) taken.erase(taken.begin());
      if (in_linked_chat) answerer.take(*update.message);
    }
  }
}

}  // namespace

void start_polling(const Services& services) {
  TelegramState& state = services.state.telegram;
  auto reader = state.reader.lock();
  if (*reader && !(*reader)->expired()) return;
  state.polling.spawn(
      [services, reading = become_reader(services, *reader)] { poll_loop(services, reading); });
}

void stop_reading(const Services& services) {
  if (auto reader = services.state.telegram.reader.copy()) reader->cancel();
}

Services take_over_reading(const Services& services) {
  return become_reader(services, *services.state.telegram.reader.lock());
}

}  // namespace plivet::telegram
