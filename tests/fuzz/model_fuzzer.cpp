#include "ai/assistant.hpp"
#include "ai/catalogue.hpp"
#include "ai/labels.hpp"
#include "ai/preset.hpp"
#include "ai/reply.hpp"
#include "ai/triage.hpp"
#include "base/clock.hpp"
#include "checks.hpp"

namespace plivet::fuzz {
namespace {

struct FixedResponse : HttpClient {
  HttpResponse exchange(const HttpRequest&, const Deadline&) override { return response; }
  HttpResponse response;
};

struct FixedAnswer : Provider {
  const std::string& label() const override { return completion.model; }
  Completion complete(const ChatRequest&) const override { return completion; }
  Completion completion;
};

// Callers are ready for an AiError, and for no other failure.
void attempt(const std::function<void()>& reading) {
  try {
    reading();
  } catch (const AiError& error) {
    require(text::is_valid_utf8(error.what()), "the error is not UTF-8");
  }
}

void check_protocols(std::string_view body) {
  static SystemClock clock;
  FixedResponse http;
  for (ProviderKind kind : all_values<ProviderKind>()) {
    const auto provider =
        ai::build_provider({http, clock, Deadline(clock)},
                           {.kind = kind, .base_url = "https://model.test", .models = {"m"}}, "key");
    for (int status : {200, 429}) {
      http.response = {.status = status, .body = std::string(body)};
      attempt([&] { require(text::is_valid_utf8(provider->complete({}).text), "the answer is not UTF-8"); });
    }
  }
}

void check_sorted(const ai::SortedMail& sorted) {
  require_storable(sorted.classification);
  require(sorted.classification.confidence >= 0 && sorted.classification.confidence <= 1, "wild confidence");
  require(text::is_valid_utf8(sorted.verdict.summary), "the summary is not UTF-8");
}

void check_readers(const std::string& answer) {
  FixedAnswer model;
  model.completion.text = answer;
  const EmailMessage mail{.subject = "Facture"};
  const std::vector<Signal> signals;

  attempt([&] { check_sorted(ai::classify_one(model, {mail, signals})); });
  attempt([&] {
    for (const auto& sorted : ai::classify_batch(model, {}, {{mail, signals}, {mail, signals}})) {
      if (sorted) check_sorted(*sorted);
    }
  });
  attempt([&] { ai::label_batch(model, {{.id = "f1"}}, {mail, mail}); });
  attempt([&] { require_storable(ai::parse_preset_draft(answer, "", &mail).preset); });
  attempt([&] { ai::parse_assistant_answer(answer); });
  attempt([&] {
    const std::string reply = ai::reply::generate_reply(model, "Alice", mail, {}, std::nullopt, std::nullopt);
    require(!reply.empty() && text::is_valid_utf8(reply), "unusable reply");
  });
}

}  // namespace
}  // namespace plivet::fuzz

// The input stands both for a provider's whole response and for the model's words inside one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace plivet;
  fuzz::check_protocols(fuzz::as_bytes(data, size));
  fuzz::check_readers(text::to_valid_utf8(fuzz::as_bytes(data, size)));
  return 0;
}
