#include "app/telegram/linking.hpp"

#include "app/bot/bot_api.hpp"
#include "app/bot/linked_chat.hpp"
#include "app/remote/chat.hpp"
#include "app/remote/drafts.hpp"
#include "app/services/shared_state.hpp"
#include "app/store/secrets.hpp"
#include "app/store/settings.hpp"
#include "app/telegram/polling.hpp"
#include "app/telegram/profile.hpp"
#include "base/addresses.hpp"
#include "base/encoding.hpp"
#include "base/text.hpp"

namespace plivet::telegram {
namespace {

constexpr std::string_view relay_bot = "PlivetAppBot";
constexpr Duration time_to_write = 300s;
constexpr auto poll_patience = 25s;

struct Paired {
  std::string token;
};
PLIVET_RECORD(Paired, token)

std::string new_code() {
  return base64url_encode(random_bytes(24));
}

// One attempt at linking a bot. It is the reader of the bot's messages for as long as it exists.
class Linking {
 public:
  Linking(const Services& services, std::string token, std::optional<std::string> start_code)
      : services_(services),
        token_(std::move(token)),
        bot_name_(bot_user_name(services, token_)),
        start_code_(std::move(start_code)),
        reading_(take_over_reading(services)) {}

  // Even after a failure: if the chat was saved before it, the user takes the bot for linked.
  ~Linking() {
    withdraw_start_code();
    reading_.lifetime.cancel();
    best_effort("[telegram] écoute", [&] { start_polling(services_); });
  }

  std::string run() {
    adopt_bot();
    const int64_t chat_id = await_user();
    save_chat(services_.store, chat_id);
    send_message(
        services_, token_, chat_id,
        remote::signed_text("je suis branché. Je t'enverrai ici le point sur ta boîte. Écris-moi comme à "
                            "une personne : « fais-moi le point », « prépare les réponses », « envoie » ; "
                            "rien ne part sans ton « envoie »."));
    confirm_updates(services_, token_, offset_);
    return bot_name_;
  }

 private:
  void adopt_bot() {
    // A keyring that refuses it leaves the earlier link as it was.
    store::write_secret(services_.platform.keyring, store::telegram_token_entry, token_);
    save_chat(services_.store, std::nullopt);
    // Their cards went to the earlier chat, which numbers its messages apart.
    remote::cancel_drafts(services_);
    remote::keep_numbers_for_new_chat(services_);
    services_.state.telegram.last_sent_id = 0;
    services_.state.telegram.drafts_told_in = 0;
    services_.state.telegram.drafts_replaced_others = false;
    *services_.state.telegram.start_code.lock() = start_code_;
    services_.emit("telegram-bot", bot_name_);
    services_.tasks.spawn([services = services_, token = token_] { set_profile(services, token); });
  }

  // The time is looked at before each wait only: a message that comes during the last one still links.
  int64_t await_user() {
    const Deadline waiting = reading_.lifetime.within(time_to_write);
    while (!waiting.expired()) {
      for (const Update& update : next_updates(waiting)) {
        if (reading_.lifetime.expired()) break;
        offset_ = update.update_id + 1;
        if (update.message && is_from_user(*update.message)) return update.message->chat.id;
      }
    }
    if (reading_.lifetime.expired()) fail("Le branchement du robot a été interrompu.");
    fail("Je n'ai pas reçu ton /start. Ouvre @{} dans Telegram, appuie sur « Démarrer », puis réessaie.",
         bot_name_);
  }

  // A wait that fails once the time is up ends the linking as unanswered.
  std::vector<Update> next_updates(const Deadline& waiting) const {
    try {
      return get_updates(reading_, token_, offset_, poll_patience);
    } catch (const Error&) {
      if (!reading_.lifetime.expired() && !waiting.expired()) throw;
      return {};
    }
  }

  bool is_from_user(const Message& message) const {
    if (!message.chat.is_private() || !message.text) return false;
    const std::string words = text::collapse_spaces(*message.text);
    return start_code_ ? command_argument(words, "start") == *start_code_ : !words.empty();
  }

  // Unless a later attempt has put its own in its place.
  void withdraw_start_code() const {
    auto shown = services_.state.telegram.start_code.lock();
    if (*shown == start_code_) shown->reset();
  }

  const Services& services_;
  const std::string token_;
  const std::string bot_name_;
  const std::optional<std::string> start_code_;
  const Services reading_;
  int64_t offset_ = 0;
};

std::string link(const Services& services, std::string_view token, std::optional<std::string> start_code) {
  return Linking(services, std::string(text::trim(token)), std::move(start_code)).run();
}

std::optional<std::string> paired_token(const Services& services, std::string_view code) {
  const std::string url =
      fmt::format("{}/pair/{}", text::trim_end_chars(services.maker.pairing_relay_url, U"/"), code);
  // Read in the clear, the token could be that of anyone's bot, which would then get the user's mail.
  const HttpRequest request{.url = url, .allow_redirect = only_to_https};
  const auto response =
      best_effort([&] { return services.http.send(request, services.lifetime.within(15s)); });
  if (!response) fail("le relais Telegram de Plivet ne répond pas : vérifie ta connexion.");
  if (response->status == 404) return std::nullopt;
  // The reader's own words could quote the token.
  const auto paired = json::try_read<Paired>(response->body);
  if (!paired) fail("réponse du relais illisible : aucun jeton, réponse {}", status_text(response->status));
  return paired->token;
}

}  // namespace

std::string link_manually(const Services& services, std::string_view token) {
  return link(services, token, new_code());
}

std::string start_quick_pairing(const Services& services) {
  if (services.maker.pairing_relay_url.empty()) {
    fail(
        "Cette version de Plivet n'a pas de relais Telegram : crée ton robot avec @BotFather et colle son "
        "jeton.");
  }
  const std::string code = new_code();
  *services.state.telegram.pairing_code.lock() = code;
  return fmt::format("{}/{}?start={}", addresses::telegram_links, relay_bot, code);
}

std::optional<std::string> check_quick_pairing(const Services& services) {
  auto& slot = services.state.telegram.pairing_code;
  const auto code = slot.copy();
  const auto token = code ? paired_token(services, *code) : std::nullopt;
  if (!token) return std::nullopt;
  slot.lock()->reset();
  return link(services, *token, std::nullopt);
}

// Settings that do not read must not keep the bot reading the mail.
void unlink(const Services& services) {
  store::forget_telegram_chat(services.store);
  stop_reading(services);
  store::write_secret(services.platform.keyring, store::telegram_token_entry, "");
}

}  // namespace plivet::telegram
