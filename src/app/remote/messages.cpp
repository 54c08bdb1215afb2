#include "app/remote/messages.hpp"

#include "ai/answers.hpp"
#include "app/providers/lookup.hpp"
#include "app/remote/actions.hpp"
#include "app/remote/chat.hpp"
#include "app/remote/digest.hpp"
#include "app/remote/drafts.hpp"
#include "app/remote/requests.hpp"
#include "app/services/shared_state.hpp"
#include "base/lists.hpp"
#include "core/wording.hpp"

namespace plivet::remote {
namespace {

using Kind = ActionResult::Kind;

constexpr int most_model_calls = 3;
constexpr std::size_t chars_shown_per_draft = 300;

// A model wrote the drafts from the mails: each on its line, none can pass for another draft's number.
std::string drafts_text(const Drafts& drafts) {
  std::vector<std::string> lines;
  for (const RemoteDraft& draft : drafts) {
    lines.push_back(fmt::format("{}. À {} · {} : {}", lines.size() + 1, draft.to, draft.subject,
                                text::collapse_spaces(text::first_chars(draft.body, chars_shown_per_draft))));
  }
  return text::join(lines, "\n");
}

// With no mail there, the model would take « range-le » for the one that the conversation names last.
std::string last_mentioned_text(const Services& services, const Errand& errand) {
  const auto mails = named_last(services, errand.seen_up_to);
  if (!mails) {
    return "inconnu : un point qui ne montrait qu'un mail a pu croiser ses messages. Demande-lui lequel.";
  }
  return text::join(mail_list_for_prompt(services.store, *mails, errand.numbered), "\n");
}

bool takes_a_while(const AssistantAction& action) {
  return action.verb == AssistantVerb::sync || action.verb == AssistantVerb::draft ||
         action.verb == AssistantVerb::revise;
}

bool takes_a_card(const AssistantAction& action) {
  return action.verb == AssistantVerb::draft || action.verb == AssistantVerb::revise;
}

// Read after anything else than the drafts' news, "ok" asks for no sending, whatever the model makes of it.
// Written before that news, it is told that the drafts have changed.
RemoteIntent intent_of(std::string_view message, const Written& written) {
  if (written.read_past_drafts && is_bare_agreement(message)) {
    return {RemoteIntent::Kind::other};
  }
  return parse_intent(message);
}

// The exchange with the model about one message.
class Exchange {
 public:
  Exchange(const Services& services, const std::string& message, const Written& written)
      : services_(services),
        drafts_before_(services.state.remote.drafts.copy()),
        errand_{.consent = {.intent = intent_of(message, written),
                            .shown = written.knows_drafts ? drafts_before_ : Drafts(),
                            .other_drafts_in_view = !written.knows_drafts && written.drafts_replaced_others,
                            .plain_request = is_plain_send_request(message, drafts_before_.size())},
                .seen_up_to = written.seen_up_to},
        context_{.conversation = conversation_text(services), .message = message} {}

  void run() {
    try {
      converse();
      // An action after the drafting may have taken one of the drafts of its cards away.
      const Drafts pending = services_.state.remote.drafts.copy();
      if (auto cards = renumbered_cards(errand_.carded.value_or(drafts_before_), pending))
        send_to_chat(services_, *cards);
    } catch (const Error&) {
      // Their cards may never have arrived, and a later "ok" must not send what was not read.
      if (services_.state.remote.drafts.copy() != drafts_before_) cancel_drafts(services_);
      throw;
    }
  }

 private:
  void converse() {
    for (int call = 1;; ++call) {
      refresh_context();
      // The model would write its point without a number, and the user's numbers would stay unknown until
      // the next digest: the point that numbers the mails again answers instead, as without the model.
      if (call == 1 && !errand_.numbers_known && errand_.consent.intent.kind == RemoteIntent::Kind::digest)
        return send_overview(services_);
      std::optional<AssistantAnswer> answer = ask_model();
      if (!answer && call == 1) {
        return answer_without_model(services_, context_.message, model_error_, errand_.consent,
                                    errand_.seen_up_to);
      }
      if (!answer) return conclude(report_without_model());

      const bool announced = !answer->reply.empty() && std::ranges::any_of(answer->actions, takes_a_while);
      if (announced) send_to_chat(services_, std::exchange(answer->reply, ""));

      const std::vector<ActionResult> results = carry_out_all(answer->actions);
      const bool settled = std::ranges::all_of(
          results, [](const ActionResult& result) { return result.kind == Kind::as_announced; });
      if (settled || call == most_model_calls) {
        return conclude(with_outcomes(answer->reply, announced, answer->actions, results), announced);
      }
    }
  }

  void refresh_context() {
    const RemoteState& state = services_.state.remote;
    const std::vector<MailSummary> summaries = inbox_summaries(services_.store);
    read_numbers(services_, errand_, summaries);
    context_.mailbox = assistant::importance_words(summaries, mapped(errand_.numbered, mail_key));
    context_.drafts = drafts_text(state.drafts.copy());
    context_.last_mentioned = last_mentioned_text(services_, errand_);
    context_.results = text::join(mapped(results_, &ActionResult::text), "\n");
  }

  std::optional<AssistantAnswer> ask_model() {
    try {
      if (!provider_) provider_ = providers::resolve_provider(services_);
      return ai::read_completion(provider_->complete(ai::assistant_request(context_)),
                                 ai::parse_assistant_answer);
    } catch (const Error& error) {
      log_line("[assistant] IA indisponible : {}", error.what());
      model_error_ = error.what();
      return std::nullopt;
    }
  }

  std::vector<ActionResult> carry_out_all(const std::vector<AssistantAction>& actions) {
    auto results =
        mapped(actions, [&](const AssistantAction& action) { return carry_out(services_, action, errand_); });
    append(results_, results);
    errand_.has_read_mail |= std::ranges::any_of(
        results, [](const ActionResult& result) { return result.kind == Kind::mail_text; });
    return results;
  }

  // The reply was written before these results, and the model gets no further call to tell of them. A model
  // that acts without a word would have the user read that it did not understand: what it filed or cancelled
  // is told instead, as drafts are by their cards.
  static std::string with_outcomes(std::string reply, bool announced,
                                   const std::vector<AssistantAction>& actions,
                                   const std::vector<ActionResult>& results) {
    const bool unspoken = text::is_blank(reply) && !announced;
    for (std::size_t index = 0; index < results.size(); ++index) {
      const ActionResult& result = results[index];
      const bool untold = unspoken && result.kind == Kind::as_announced && !takes_a_card(actions[index]);
      if (result.kind == Kind::outcome || untold) reply += '\n' + result.text;
    }
    return reply;
  }

  std::string report_without_model() const {
    std::string report = fmt::format("Mon IA ne répond plus ({}).", model_error_);
    for (const ActionResult& result : results_) {
      if (result.kind != Kind::mail_text) report += '\n' + result.text;
    }
    return report;
  }

  void conclude(std::string_view reply, bool already_answered = false) const {
    std::vector<std::string_view> paragraphs;
    if (!text::is_blank(reply)) paragraphs.push_back(text::trim(reply));
    paragraphs.insert(paragraphs.end(), errand_.cards.begin(), errand_.cards.end());
    if (paragraphs.empty() && already_answered) return;
    if (paragraphs.empty())
      paragraphs.emplace_back("Je n'ai pas bien compris. Tu peux me le redire autrement ?");
    send_to_chat(services_, text::join(paragraphs, "\n\n"));
  }

  const Services& services_;
  const Drafts drafts_before_;
  Errand errand_;
  AssistantContext context_;
  std::unique_ptr<Provider> provider_;
  std::string model_error_;
  std::vector<ActionResult> results_;  // of all the calls so far
};

}  // namespace

void handle_message(const Services& services, const std::optional<std::string>& text,
                    const Written& written) {
  if (!text) {
    send_to_chat(
        services,
        signed_text("je ne comprends pas encore les messages vocaux. Astuce : touche le micro de ton "
                    "clavier (pas celui de Telegram) et parle : ton message m'arrive écrit."));
    return;
  }
  // It takes the conversation as it stood before this message.
  Exchange exchange(services, *text, written);
  remember_turn(services, /*from_user=*/true, *text);
  exchange.run();
}

}  // namespace plivet::remote
