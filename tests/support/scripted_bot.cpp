#include "support/scripted_bot.hpp"

#include "app/store/secrets.hpp"
#include "app/store/settings.hpp"
#include "base/json_value.hpp"
#include "base/text.hpp"
#include "support/test_app.hpp"

namespace plivet::test {
namespace {

HttpResponse accepted(const json::Value& result) {
  return {.status = 200, .body = json::write(json::Value{{"ok", true}, {"result", result}})};
}

HttpResponse refused(const std::string& description) {
  return {.status = 400, .body = json::write(json::Value{{"ok", false}, {"description", description}})};
}

}  // namespace

struct ScriptedBot::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<json::Value> updates;
  int64_t last_update_id = 0;
  int64_t last_message_id = 0;
  std::map<int64_t, std::vector<std::string>> sent;
  std::vector<int64_t> sent_to_owner;  // the ids
  std::vector<std::string> fetched;
  std::string refusal;
  bool loses_answer = false;
  std::optional<std::string> instead_of_answer;
  int confirmations_to_refuse = 0;
  bool closed = false;

  void add(int64_t chat, const std::string& kind, const std::vector<json::Value>& contents) {
    std::lock_guard lock(mutex);
    for (const json::Value& content : contents) {
      updates.push_back(
          {{"update_id", ++last_update_id},
           {"message", {{"message_id", ++last_message_id}, {"chat", {{"id", chat}}}, {kind, content}}}});
    }
    changed.notify_all();
  }

  void add_reply(const std::string& text, std::size_t count) {
    std::lock_guard lock(mutex);
    updates.push_back({{"update_id", ++last_update_id},
                       {"message",
                        {{"message_id", ++last_message_id},
                         {"chat", {{"id", owner}}},
                         {"text", text},
                         {"reply_to_message", {{"message_id", sent_to_owner.at(count - 1)}}}}}});
    changed.notify_all();
  }

  void add_malformed(json::Value message) {
    std::lock_guard lock(mutex);
    updates.push_back({{"update_id", ++last_update_id}, {"message", std::move(message)}});
    changed.notify_all();
  }

  HttpResponse get_updates(const json::Value& request) {
    std::unique_lock lock(mutex);
    if (request["timeout"] == 0 && confirmations_to_refuse > 0) {
      --confirmations_to_refuse;
      return refused("Bad Gateway");
    }
    std::erase_if(updates,
                  [&](const json::Value& update) { return update["update_id"] < request["offset"]; });
    if (request["timeout"] != 0) changed.wait(lock, [&] { return closed || !updates.empty(); });
    return closed ? refused("Bad Gateway") : accepted(updates);
  }

  HttpResponse send_message(const json::Value& request) {
    std::unique_lock lock(mutex);
    if (!refusal.empty()) return refused(refusal);
    const auto text = request["text"].get<std::string>();
    // Telegram trims the text, then counts it in UTF-16 units.
    if (text::is_blank(text)) return refused("Bad Request: message text is empty");
    if (text::utf16_length(text) > 4096) return refused("Bad Request: message is too long");
    sent[request["chat_id"].get<int64_t>()].push_back(text);
    if (request["chat_id"] == owner) sent_to_owner.push_back(last_message_id + 1);
    // Unless asked not to, Telegram fetches the first address of a text to show a preview of it.
    const std::size_t address = text.find("://");
    if (address != std::string::npos && json::at(request, "/link_preview_options/is_disabled") != true) {
      fetched.push_back(text.substr(text.rfind(' ', address) + 1));
    }
    ++last_message_id;
    if (std::exchange(loses_answer, false)) {
      if (instead_of_answer) return {.status = 200, .body = *instead_of_answer};
      changed.wait(lock, [&] { return closed; });
      return refused("Bad Gateway");
    }
    return accepted({{"message_id", last_message_id}});
  }
};

ScriptedBot::ScriptedBot(TestApp& app, std::string token)
    : app_(app), token_(std::move(token)), state_(std::make_shared<State>()) {
  const std::string base = "/api.telegram.org/bot" + token_ + "/";
  app.web.on(base, accepted(true));
  app.web.on(base + "getMe", accepted({{"username", "mon_robot"}}));
  app.web.on(base + "getUpdates", [state = state_](const PeerRequest& request) {
    return state->get_updates(json::read<json::Value>(request.body));
  });
  app.web.on(base + "sendMessage", [state = state_](const PeerRequest& request) {
    return state->send_message(json::read<json::Value>(request.body));
  });
}

ScriptedBot::~ScriptedBot() {
  std::lock_guard lock(state_->mutex);
  state_->closed = true;
  state_->changed.notify_all();
}

void ScriptedBot::link() {
  store::write_secret(app_.keyring, store::telegram_token_entry, token_);
  store::update_assistant_settings(app_.store,
                                   [](AssistantSettings& settings) { settings.telegram_chat = owner; });
}

void ScriptedBot::receive(const std::vector<std::string>& texts, int64_t chat) {
  state_->add(chat, "text", std::vector<json::Value>(texts.begin(), texts.end()));
}

void ScriptedBot::receive_media(const std::string& kind) {
  state_->add(owner, kind, std::vector<json::Value>(1, json::Value::object()));
}

void ScriptedBot::receive_reply(const std::string& text, std::size_t count) {
  state_->add_reply(text, count);
}

void ScriptedBot::receive_malformed(const std::string& message_fields) {
  state_->add_malformed(json::read<json::Value>(message_fields));
}

std::vector<std::string> ScriptedBot::sent(int64_t chat) const {
  std::lock_guard lock(state_->mutex);
  return state_->sent[chat];
}

std::string ScriptedBot::await_sent(std::size_t count) const {
  wait_until([&] { return sent().size() >= count; });
  return sent()[count - 1];
}

std::vector<std::string> ScriptedBot::fetched() const {
  std::lock_guard lock(state_->mutex);
  return state_->fetched;
}

void ScriptedBot::refuse_messages(std::string description) {
  std::lock_guard lock(state_->mutex);
  state_->refusal = std::move(description);
}

void ScriptedBot::lose_next_answer(std::optional<std::string> instead) {
  std::lock_guard lock(state_->mutex);
  state_->loses_answer = true;
  state_->instead_of_answer = std::move(instead);
}

void ScriptedBot::refuse_confirmations(int count) {
  std::lock_guard lock(state_->mutex);
  state_->confirmations_to_refuse = count;
}

}  // namespace plivet::test
