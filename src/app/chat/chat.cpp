#include "app/chat/chat.hpp"

#include "ai/answers.hpp"
#include "app/chat/claims.hpp"
#include "app/chat/confirmation.hpp"
#include "app/chat/texts.hpp"
#include "app/chat/toolbox.hpp"
#include "app/providers/lookup.hpp"
#include "app/scheduled/send_time.hpp"
#include "base/json_value.hpp"

namespace plivet::chat {
namespace {

constexpr int most_model_calls = 8;
constexpr std::size_t longest_result = 6000;

constexpr const char* apology =
    "Je me suis trompé : je n'ai rien préparé, envoyé ni rangé dans ce message. Redis-moi ce que tu veux, en "
    "une phrase. Si cela se répète, choisis une IA plus solide dans Réglages › IA.";

std::string system_prompt(LocalTime now) {
  const std::string date =
      fmt::format("{} (soit {})", scheduled::french_datetime(now), format_time("%Y-%m-%dT%H:%M", now));
  const std::string dated = text::replace_all(text::trim_end(texts::chat_prompt_txt), "{date}", date);
  return text::replace_all(dated, "{tools}", tool_list());
}

std::string cut_result(std::string_view result) {
  const std::string_view kept = text::first_chars(result, longest_result);
  return fmt::format("{}{}", kept, kept.size() < result.size() ? "\n[… résultat coupé]" : "");
}

std::string result_message(std::string_view tool, std::string_view result) {
  return fmt::format("Résultat de {} :\n{}", tool, cut_result(result));
}

std::optional<json::Value> parse_model_json(std::string_view answer) {
  return best_effort([&] { return ai::read_answer<json::Value>(answer); });
}

// The work of one command: the model is asked until it replies or needs the user's decision.
class Turn {
 public:
  Turn(const Services& services, std::string_view provider_id, std::vector<ChatTurn> history)
      : services_(services),
        provider_(providers::resolve_provider(services, provider_id)),
        response_{.history = std::move(history)} {}

  void tell_model(std::string message) { response_.history.push_back({"user", std::move(message)}); }

  // Records the step, and answers the message that gives its result to the model.
  std::string take_step(const std::string& tool, const json::Raw& arguments) {
    const ToolResult result = run_tool(services_, tool, arguments);
    response_.steps.push_back({tool, tool_label(tool), !result.is_error, sends_mail(tool, arguments)});
    return result_message(tool, result.text);
  }

  // The conversation that a failure would drop is the model's only record of what the tools did.
  ChatResponse run() {
    try {
      return converse();
    } catch (const std::exception& error) {
      if (response_.steps.empty()) throw;
      return end_with(fmt::format("Je n'ai pas pu continuer après {} : {}",
                                  response_.steps.size() == 1 ? "cette action" : "ces actions",
                                  error.what()));
    }
  }

 private:
  ChatResponse converse() {
    for (int calls = 0; calls < most_model_calls; ++calls) {
      follow(ask_model());
      if (response_.reply || response_.pending) return std::move(response_);
    }
    return end_with("J'ai fait plusieurs étapes sans terminer. Dis-moi si je continue.");
  }

  // A conversation left on the user's turn would have the next message follow it, two of the user's in a
  // row, which some models refuse for every later request of that conversation.
  ChatResponse end_with(std::string reply) {
    if (response_.history.empty() || response_.history.back().role != "assistant") record_answer(reply);
    response_.reply = std::move(reply);
    return std::move(response_);
  }

  Completion ask_model() const {
    ChatRequest request{.messages = {{ChatRole::system, system_prompt(services_.clock.local_now())}},
                        .max_tokens = 2000,
                        .temperature = 0.2f,
                        .json = true};
    for (const ChatTurn& turn : response_.history) {
      request.messages.push_back(
          {turn.role == "assistant" ? ChatRole::assistant : ChatRole::user, turn.content});
    }
    return provider_->complete(request);
  }

  void record_answer(std::string answer) { response_.history.push_back({"assistant", std::move(answer)}); }

  void follow(const Completion& completion) {
    const std::string_view answer = text::trim(completion.text);
    const std::optional<json::Value> object = parse_model_json(answer);
    // What the token limit cut is most often the start of an object, which the user would read braces and
    // all.
    if (!object && completion.truncated) throw AiError::truncated(completion.model);
    // Some providers refuse a conversation that holds an empty message, and the front end sends it back with
    // every later request; others refuse two messages of the user in a row.
    record_answer(object                   ? json::write(*object)
                  : text::is_blank(answer) ? std::string("(réponse vide)")
                                           : std::string(answer));
    if (!object) {
      // An answer of white space alone would end the turn with nothing to show the user.
      if (text::is_blank(answer)) {
        follow_blank_reply();
      } else if (answer.starts_with('{') || answer.starts_with("```")) {
        // Meant as JSON, such as two calls in a row: the user would read it as the assistant's words.
        tell_model(R"(Réponds par un seul objet JSON : {"tool": …} ou {"reply": …}.)");
      } else {
        follow_prose(answer);
      }
    } else if (auto reply = json::text_at(*object, "/reply")) {
      text::is_blank(*reply) ? follow_blank_reply() : follow_reply(*reply);
    } else if (auto tool = json::text_at(*object, "/tool")) {
      follow_call(*tool, *object);
    } else {
      tell_model(R"(Réponds par {"tool": …} ou {"reply": …}.)");
    }
  }

  void follow_prose(std::string_view prose) {
    if (!claimed_action(prose, response_.steps)) {
      response_.reply = prose;
    } else if (!correct("Vérification de Plivet : ta réponse affirme une action qu'aucun outil n'a faite. "
                        R"(Réponds par {"tool": …} ou {"reply": …}, sans inventer.)")) {
      apologise();
    }
  }

  void follow_reply(const std::string& reply) {
    const auto claim = claimed_action(reply, response_.steps);
    if (!claim) {
      response_.reply = reply;
    } else if (!correct(fmt::format(
                   "Vérification de Plivet : ta réponse dit « {} », mais aucun outil ne l'a fait dans ce "
                   "message. N'affirme pas une action non faite : fais-la avec l'outil si l'utilisateur l'a "
                   "demandée, sinon corrige ta réponse et réponds à sa question.",
                   *claim))) {
      apologise();
    }
  }

  // In place of the claim, which the user never read and the model would go on from: a turn of its own would
  // make two of the model's in a row.
  void apologise() {
    response_.history.back().content = apology;
    response_.reply = apology;
  }

  void follow_blank_reply() {
    if (!correct("Ta réponse est vide : dis à l'utilisateur, en une ou deux phrases, ce que tu as fait et ce "
                 "qui reste.")) {
      response_.reply = account_of(response_.steps);
    }
  }

  void follow_call(const std::string& tool, const json::Value& call) {
    const json::Raw arguments{json::write(call.value("arguments", json::Value::object()))};
    if (needs_confirmation(tool)) {
      response_.pending = pending_action(services_, tool, arguments, json::text_at(call, "/why"));
    } else if (is_offered(tool)) {
      tell_model(take_step(tool, arguments));
    } else {
      tell_model(result_message(
          tool, fmt::format("L'outil {} n'existe pas ici. Utilise un outil de la liste.", tool)));
    }
  }

  // The model gets one second chance in a turn. Answers false if that is spent.
  bool correct(std::string message) {
    if (std::exchange(corrected_, true)) return false;
    tell_model(std::move(message));
    return true;
  }

  const Services& services_;
  std::unique_ptr<Provider> provider_;
  ChatResponse response_;
  bool corrected_ = false;
};

}  // namespace

ChatResponse assistant_chat(const Services& services, std::string_view provider_id,
                            std::vector<ChatTurn> history, std::string message) {
  Turn turn(services, provider_id, std::move(history));
  turn.tell_model(std::move(message));
  return turn.run();
}

ChatResponse assistant_confirm(const Services& services, std::string_view provider_id,
                               std::vector<ChatTurn> history, const PendingAction& action, bool approved) {
  Turn turn(services, provider_id, std::move(history));
  if (!needs_confirmation(action.tool)) fail("action inconnue");
  if (!approved) {
    turn.tell_model(fmt::format("L'utilisateur a refusé {}. Rien n'a été fait.", action.tool));
    return turn.run();
  }

  require_same_mails(services, action);
  turn.tell_model("L'utilisateur a accepté. " + turn.take_step(action.tool, approved_arguments(action)));
  return turn.run();
}

}  // namespace plivet::chat
