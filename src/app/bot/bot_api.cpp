#include "app/bot/bot_api.hpp"

#include <algorithm>
#include <limits>

#include "base/addresses.hpp"
#include "base/encoding.hpp"
#include "base/json_value.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "base/url.hpp"

namespace plivet::telegram {
namespace {

// Telegram counts a text's length in UTF-16 units, and takes 4096 of them.
constexpr std::size_t units_per_message = 4000;
constexpr Duration call_limit = 15s;

struct Reply {
  bool ok = false;
  std::optional<json::Raw> result;
  std::optional<std::string> description;
};
PLIVET_RECORD(Reply, ok, result, description)

struct SentMessage {
  int64_t message_id = 0;
};
PLIVET_RECORD(SentMessage, message_id)

// What any update holds, whatever the rest of it.
struct UpdateNumber {
  int64_t update_id = 0;
};
PLIVET_RECORD(UpdateNumber, update_id)

// An update is confirmed by asking for the updates from its number plus one, which the last number has not.
// One that holds it would come back at every poll.
bool can_be_passed(int64_t update_id) {
  return update_id < std::numeric_limits<int64_t>::max();
}

struct Payload {
  std::string content_type;
  std::string bytes;
};

// A server or a proxy may quote the address that it was asked for.
std::string without_token(std::string_view sentence, std::string_view token) {
  return token.empty() ? std::string(sentence) : text::replace_all(sentence, token, "…");
}

// The reader's words are English, and quote what Telegram sent: the token, or the user's own messages.
template <class T, class Failure = Error>
T read_or_fail(std::string_view answer, std::string_view what_is_wrong) {
  try {
    return json::read<T>(answer);
  } catch (const json::ReadError&) {
    throw Failure(fmt::format("réponse de Telegram illisible : {}", what_is_wrong));
  }
}

// The relay hands over a token that may hold anything, and so may one that the user pasted: escaped, no
// slash, question mark or line break in it can lead the request to another address or make it none. A token
// as Telegram writes them, digits, a colon, letters, "-" and "_", stays as it is.
std::string in_address(std::string_view token) {
  return text::join(
      mapped(text::split(token, ":"), [](std::string_view piece) { return percent_encode(piece); }), ":");
}

HttpRequest method_request(std::string_view token, std::string_view method, Payload payload) {
  return {.method = "POST",
          .url = fmt::format("{}/bot{}/{}", addresses::telegram_api, in_address(token), method),
          .headers = {{"Content-Type", payload.content_type}},
          .body = std::move(payload.bytes),
          // The token is in the address, and Telegram sends no call on.
          .allow_redirect = never_elsewhere};
}

HttpResponse exchange(const Services& services, std::string_view token, std::string_view method,
                      Payload payload, Duration limit) {
  constexpr const char* no_answer = "Telegram ne répond pas : vérifie ta connexion.";
  try {
    return services.http.send(method_request(token, method, std::move(payload)),
                              services.lifetime.within(limit));
  } catch (const HttpError& error) {
    // Only a connection that never opened is sure to have carried nothing.
    if (error.kind == HttpError::Kind::connect) throw Error(no_answer);
    // Telegram answered, and its words broke off or would not fit.
    if (error.status != 0) throw Unanswered(fmt::format("réponse de Telegram illisible : {}", error.what()));
    throw Unanswered(no_answer);
  } catch (const std::exception&) {
    throw Unanswered(no_answer);
  }
}

Reply post(const Services& services, std::string_view token, std::string_view method, Payload payload,
           Duration limit) {
  const HttpResponse response = exchange(services, token, method, std::move(payload), limit);
  return read_or_fail<Reply, Unanswered>(response.body, "ni un résultat ni un refus");
}

// Read as Telegram wrote it: a wrong token may be a piece of its words, such as the "o" of "Not Found".
[[noreturn]] void fail_as_refused(const std::optional<std::string>& description, std::string_view token) {
  // A blank explanation is none, and would end the sentence on its colon.
  if (!description || text::is_blank(*description)) fail("Telegram a refusé la demande.");
  if (text::contains_any(*description, {"Unauthorized", "Not Found"})) {
    fail("Ce jeton est refusé par Telegram : recopie-le en entier depuis @BotFather.");
  }
  if (text::contains_any(*description, {"blocked by the user", "chat not found"})) {
    fail(
        "Telegram : la conversation avec ton robot a été supprimée. Ouvre ton robot dans Telegram et appuie "
        "sur « Démarrer » : Plivet reprendra là.");
  }
  fail("Telegram : {}", without_token(*description, token));
}

json::Raw call(const Services& services, std::string_view token, std::string_view method,
               const json::Value& body, Duration limit = call_limit) {
  Reply reply = post(services, token, method, {"application/json", json::write(body)}, limit);
  if (!reply.ok) fail_as_refused(reply.description, token);
  // Telegram says that it did what it was asked, and not what came of it.
  if (!reply.result) throw Unanswered("réponse de Telegram illisible : résultat absent");
  return std::move(*reply.result);
}

bool is_command_character(char c) {
  return text::is_ascii_alphanumeric(static_cast<unsigned char>(c)) || c == '_';
}

// Telegram makes a "/word" that does not follow a letter, a digit or another "/" a command that the user can
// tap, which sends it to the bot at once: a subject that reads "voir /envoie" would send every draft. Such a
// slash becomes a look-alike, and the bot's sole command is one that the user types.
std::string without_commands(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const bool opens_command = text[at] == '/' && at + 1 < text.size() &&
                               is_command_character(text[at + 1]) &&
                               (at == 0 || !(is_command_character(text[at - 1]) || text[at - 1] == '/'));
    if (opens_command) {
      shown += "∕";
    } else {
      shown += text[at];
    }
  }
  return shown;
}

// Texts quote mails, and a preview would have Telegram fetch the address that a stranger wrote there and
// show what it serves inside Plivet's own message.
json::Value message_body(int64_t chat_id, std::string_view text) {
  return {{"chat_id", chat_id}, {"text", text}, {"link_preview_options", {{"is_disabled", true}}}};
}

Payload photo_form(std::string_view jpeg) {
  const std::string boundary = hex_encode(random_bytes(16));
  return {"multipart/form-data; boundary=" + boundary,
          fmt::format("--{0}\r\n"
                      "Content-Disposition: form-data; name=\"photo\"\r\n\r\n"
                      "{1}\r\n"
                      "--{0}\r\n"
                      "Content-Disposition: form-data; name=\"logo\"; filename=\"plivet.jpg\"\r\n"
                      "Content-Type: image/jpeg\r\n\r\n"
                      "{2}\r\n"
                      "--{0}--\r\n",
                      boundary, R"({"photo":"attach://logo","type":"static"})", jpeg)};
}

}  // namespace

std::optional<std::string_view> command_argument(std::string_view text, std::string_view name) {
  text = text::trim(text);
  if (!text.starts_with('/') || !text.substr(1).starts_with(name)) return std::nullopt;
  text.remove_prefix(1 + name.size());
  if (text.starts_with('@')) {
    const std::string_view bot = text.substr(1);
    const auto bot_end = std::ranges::find_if_not(bot, is_command_character);
    if (bot_end == bot.begin()) return std::nullopt;
    text = std::string_view(bot_end, bot.end());
  }
  if (!text.empty() && !text::is_space(static_cast<unsigned char>(text.front()))) return std::nullopt;
  return text::trim(text);
}

std::string bot_user_name(const Services& services, std::string_view token) {
  const json::Raw bot = call(services, token, "getMe", json::Value::object());
  const auto described = read_or_fail<json::Value>(bot.text, "robot sans description");
  return json::text_at(described, "/username").value_or("");
}

int64_t send_message(const Services& services, std::string_view token, int64_t chat_id,
                     std::string_view text) {
  json::Raw sent;
  while (!text.empty()) {
    // Each piece is a message of its own, which a slash may open.
    const std::string_view piece = text::first_utf16_units(text, units_per_message);
    // Telegram refuses a text of white space alone, which would show nothing anyway.
    if (!text::is_blank(piece))
      sent = call(services, token, "sendMessage", message_body(chat_id, without_commands(piece)), 20s);
    text.remove_prefix(piece.size());
  }
  return json::try_read<SentMessage>(sent.text).value_or(SentMessage{}).message_id;
}

std::vector<Update> get_updates(const Services& services, std::string_view token, int64_t offset,
                                std::chrono::seconds patience) {
  const json::Value body{{"offset", offset},
                         {"timeout", patience.count()},
                         {"allowed_updates", json::Value::array({"message"})}};
  const auto answered = read_or_fail<std::vector<json::Raw>>(
      call(services, token, "getUpdates", body, patience + call_limit).text,
      "mises à jour qui ne sont pas une liste");
  std::vector<Update> updates;
  for (const json::Raw& answer : answered) {
    if (auto update = json::try_read<Update>(answer.text)) {
      if (can_be_passed(update->update_id)) updates.push_back(std::move(*update));
      continue;
    }
    // Telegram is a peer like any other: one update that does not read would otherwise come back at every
    // poll and hold up all the later ones for good. It is passed over, as an update of no interest is, and
    // its text, the user's, stays out of the log.
    const auto number = json::try_read<UpdateNumber>(answer.text);
    log_line("[telegram] mise à jour {} illisible, passée",
             number ? std::to_string(number->update_id) : "sans numéro");
    if (number && can_be_passed(number->update_id)) updates.push_back({.update_id = number->update_id});
  }
  // With no number to go past, the same updates would come back at once, again and again.
  if (updates.empty() && !answered.empty()) fail("réponse de Telegram illisible : mises à jour sans numéro");
  return updates;
}

void confirm_updates(const Services& services, std::string_view token, int64_t offset) {
  call(services, token, "getUpdates", {{"offset", offset}, {"timeout", 0}});
}

void set_profile_text(const Services& services, std::string_view token, std::string_view method,
                      std::string_view key, std::string_view value) {
  call(services, token, method, json::Value::object({{key, value}}));
}

// Its failures go to the log only, where the client's and the reader's own words tell more than the user's.
void set_profile_photo(const Services& services, std::string_view token, std::string_view jpeg) {
  Reply reply;
  try {
    const HttpResponse response = services.http.send(
        method_request(token, "setMyProfilePhoto", photo_form(jpeg)), services.lifetime.within(30s));
    reply = json::read<Reply>(response.body);
  } catch (const Error& error) {
    throw Error(without_token(error.what(), token));
  }
  if (!reply.ok) throw Error(without_token(reply.description.value_or(""), token));
}

}  // namespace plivet::telegram
