#include "app/telegram/polling.hpp"

#include "app/bot/bot_api.hpp"
#include "app/bot/linked_chat.hpp"
#include "app/remote/chat.hpp"
#include "app/remote/messages.hpp"
#include "app/remote/requests.hpp"
#include "app/services/shared_state.hpp"
#include "base/text.hpp"

namespace plivet::telegram {
namespace {

constexpr auto poll_patience = 50s;
constexpr Duration pause_after_failure = 30s;

Services become_reader(const Services& services, std::optional<Deadline>& reader) {
  if (reader) reader->cancel();
  Services reading = services;
  reader = reading.lifetime = services.lifetime.child();
  return reading;
}

void answer(const Services& services, const Message& message) {
  auto tell = [&](const std::string& text) { best_effort([&] { send_to_linked_chat(services, text); }); };
  if (message.text && text::trim(*message.text).starts_with("/start")) {
    return tell(remote::signed_text("je suis de retour.\n\n{}", remote::help_text));
  }
  if (!message.text && !message.voice) return;
  try {
    remote::handle_message(services, message.text);
  } catch (const std::exception& error) {
    tell(remote::signed_text("je n'ai pas pu le faire : {}", error.what()));
  }
}

std::vector<Update> next_updates(const Services& reading, const Link& link, int64_t offset) {
  try {
    return get_updates(reading, link.token, offset, poll_patience);
  } catch (const Error& error) {
    if (!reading.lifetime.expired()) log_line("[telegram] {}", error.what());
    reading.lifetime.sleep(pause_after_failure);
    return {};
  }
}

// Only the reading ends with the link. A message in hand is seen through, since it may be sending a mail.
void poll_loop(const Services& services, const Services& reading) {
  int64_t offset = 0;
  while (!reading.lifetime.expired()) {
    const auto link = best_effort([&] { return load_link(services); }).value_or(std::nullopt);
    if (!link) return reading.lifetime.cancel();
    for (const Update& update : next_updates(reading, *link, offset)) {
      if (reading.lifetime.expired()) return;
      offset = update.update_id + 1;
      if (update.message && update.message->chat.id == link->chat_id) answer(services, *update.message);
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
