#include "app/bot/linked_chat.hpp"

#include "app/bot/bot_api.hpp"
#include "app/services/shared_state.hpp"
#include "app/store/secrets.hpp"
#include "app/store/settings.hpp"

namespace plivet::telegram {
namespace {

// Sends from other tasks may be answered in another order than Telegram numbered them: the latest message is
// the one with the highest id.
void note_sent(std::atomic<int64_t>& latest, int64_t id) {
  int64_t known = latest.load();
  while (id > known && !latest.compare_exchange_weak(known, id)) {
  }
}

}  // namespace

std::optional<Link> load_link(const Services& services) {
  const auto chat_id = store::load_assistant_settings(services.store).telegram_chat;
  if (!chat_id) return std::nullopt;
  auto token = store::read_secret(services.platform.keyring, store::telegram_token_entry);
  return token ? std::optional(Link{std::move(*token), *chat_id}) : std::nullopt;
}

void save_chat(Store& store, std::optional<int64_t> chat_id) {
  store::update_assistant_settings(store,
                                   [&](AssistantSettings& settings) { settings.telegram_chat = chat_id; });
}

std::optional<int64_t> send_to_linked_chat(const Services& services, std::string_view text) {
  if (!store::load_assistant_settings(services.store).telegram_chat) return std::nullopt;
  const Link link = value_or_fail(load_link(services), "aucun robot Telegram branché");
  const int64_t id = send_message(services, link.token, link.chat_id, text);
  note_sent(services.state.telegram.last_sent_id, id);
  if (id == 0) ++services.state.telegram.unplaced_sends;
  return id;
}

void send_test_message(const Services& services) {
  send_to_linked_chat(services, "🦉 Test de Plivet : tout fonctionne.");
}

}  // namespace plivet::telegram
