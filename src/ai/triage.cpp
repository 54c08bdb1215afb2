#include "ai/triage.hpp"

#include "ai/answers.hpp"
#include "ai/triage_prompt.hpp"
#include "base/text.hpp"

namespace plivet::ai {
namespace {

constexpr std::size_t batch_body_chars = 1200;
constexpr std::size_t single_body_chars = 4000;
// Generous, since a model that reasons spends tokens before it answers.
constexpr std::size_t batch_base_tokens = 2500;
constexpr std::size_t batch_tokens_per_mail = 500;
constexpr std::size_t single_tokens = 2000;

SortedMail sorted(Verdict verdict, const Completion& completion, const EmailMessage& email,
                  const std::vector<Preset>& presets) {
  verdict.model = completion.model;
  return {to_classification(verdict, email, presets), std::move(verdict)};
}

}  // namespace

std::vector<std::optional<SortedMail>> classify_batch(const Provider& provider,
                                                      const std::vector<Preset>& presets,
                                                      const std::vector<MailToSort>& mails) {
  std::vector<std::string> rendered;
  for (const MailToSort& mail : mails) {
    rendered.push_back(render_email(mail.email, mail.signals, rendered.size() + 1, batch_body_chars));
  }
  Completion completion =
      provider.complete(json_request(system_prompt(presets, PromptForm::batch), text::join(rendered, "\n\n"),
                                     batch_base_tokens + batch_tokens_per_mail * mails.size()));
  auto verdicts =
      read_completion(completion, [&](auto answer) { return read_verdicts(answer, mails.size()); });

  std::vector<std::optional<SortedMail>> slots(mails.size());
  for (std::size_t index = 0; index < mails.size(); ++index) {
    if (verdicts[index]) slots[index] = sorted(*verdicts[index], completion, mails[index].email, presets);
  }
  return slots;
}

SortedMail classify_one(const Provider& provider, const MailToSort& mail) {
  Completion completion = provider.complete(
      json_request(system_prompt({}, PromptForm::single),
                   render_email(mail.email, mail.signals, std::nullopt, single_body_chars), single_tokens));
  return sorted(read_completion(completion, read_verdict), completion, mail.email, {});
}

}  // namespace plivet::ai
