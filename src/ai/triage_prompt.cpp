#include "ai/triage_prompt.hpp"

#include "ai/texts.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::ai {
namespace {

constexpr std::pair<Category, std::string_view> category_descriptions[] = {
    {Category::spam,
     "junk, scam or phishing: fake invoice, fake security alert, prize, crypto, suspicious link"},
    {Category::newsletter,
     "mass mailing: marketing, promotions, product news, digests, social network notifications about other "
     "people (but anything from job platforms or LinkedIn is recruitment)"},
    {Category::notification,
     "automatic message from a service about the user's own account: order or registration confirmation, "
     "delivery, verification code, security alert, monitoring report, app review"},
    {Category::invoice, "invoice, receipt, payment confirmation or request, bank statement"},
    {Category::cold_outreach, "unsolicited commercial prospecting written by a person to sell something"},
    {Category::quote_request, "a prospect asking the user for a price, a quote or a service"},
    {Category::collaboration, "partnership, sponsorship or collaboration proposal"},
    {Category::customer_support, "an existing customer of the user asking for help or complaining"},
    {Category::follow_up_reminder, "a person chasing the user about something still pending"},
    {Category::conversation_follow_up, "a person continuing an existing conversation with the user"},
    {Category::expected_reply, "answer to a message the user sent and was waiting for"},
    {Category::meeting, "meeting request, appointment or calendar invitation"},
    {Category::administrative,
     "administration and official matters: taxes, payslips, social security, insurance, bank terms, "
     "contracts, legal, housing, unemployment office, official documents"},
    {Category::recruitment,
     "job application, recruiter, interim agency, hiring process, job alerts and offers, job platforms and "
     "professional networks (LinkedIn, Indeed, Jobat…)"},
    {Category::press, "journalist or media request"},
    {Category::internal, "a colleague from the user's own organisation"},
    {Category::personal, "family, friends, personal life written by a person"},
    {Category::other, "none of the above"},
};
static_assert(std::size(category_descriptions) == ids_of<Category>.size());

constexpr std::string_view verdict_schema =
    R"({"category": "<category id>", "importance": "<importance>", "confidence": <0.0-1.0>, )"
    R"("reasons": ["<at most 2 reasons in French, 12 words max each>"], "needs_reply": <true|false>, )"
    R"("summary": "<one sentence in French, 20 words max>"})";

bool is_lesson(const Preset& preset) {
  return preset.id.starts_with(lesson_id_prefix);
}

// Each rule is one line: a line break in what the model, an agent or a mail's example wrote would begin a
// rule of its own.
std::string rules_block(const std::vector<Preset>& presets) {
  std::string lines;
  for (const Preset& preset : presets) {
    if (!preset.enabled || is_lesson(preset) || text::is_blank(preset.instructions)) continue;
    lines += fmt::format("- {} : {}\n", text::collapse_spaces(preset.name),
                         text::collapse_spaces(preset.instructions));
  }
  return lines.empty() ? "(none)\n" : lines;
}

std::string lessons_block(const std::vector<Preset>& presets) {
  std::string lines;
  for (const Preset& preset : presets) {
    if (is_lesson(preset)) lines += fmt::format("- {}\n", text::collapse_spaces(preset.instructions));
  }
  if (lines.empty()) return "";
  return fmt::format(
      "Corrections the user made by hand on past emails (the AI had got them wrong). Learn from them: "
      "classify similar emails (same sender, same kind of subject or content) the same way:\n{}\n",
      lines);
}

std::string answer_format(PromptForm form) {
  if (form == PromptForm::single) {
    return fmt::format("Answer with a single JSON object and nothing else:\n{}", verdict_schema);
  }
  return fmt::format(
      "Answer with a single JSON object and nothing else, one entry per email:\n"
      R"({{"results": [{{"id": <N>, ...}}]}} where each entry is {} plus its id.)",
      verdict_schema);
}

}  // namespace

std::string system_prompt(const std::vector<Preset>& presets, PromptForm form) {
  std::string_view task = form == PromptForm::single
                              ? "Classify the email given between <email> tags."
                              : R"(Classify each email given between <email id="N"> tags.)";
  return fmt::format(fmt::runtime(text::trim_end(texts::triage_prompt_txt)), fmt::arg("task", task),
                     fmt::arg("categories", category_lines(": ")), fmt::arg("rules", rules_block(presets)),
                     fmt::arg("lessons", lessons_block(presets)),
                     fmt::arg("answer_format", answer_format(form)));
}

std::string header_text(std::string_view value) {
  return text::ellipsize(text::collapse_spaces(text::defused_tags(value)), header_chars);
}

// The sender wrote all but the signals, and another mail of the batch, or its signals, are one tag away.
std::string render_email(const EmailMessage& email, const std::vector<Signal>& signals,
                         std::optional<std::size_t> id, std::size_t body_limit) {
  std::string_view body = text::first_chars(email.body_text, body_limit);
  return fmt::format(
      "<email{}>\nSignals detected by deterministic rules: {}\nFrom: {} <{}>\nTo: {}\nDate: {}\nSubject: {}\n"
      "Attachments: {}\n\n{}{}\n</email>",
      id ? fmt::format(R"( id="{}")", *id) : "", json::write(signals),
      header_text(email.from.name.value_or("")), header_text(email.from.email),
      header_text(text::join(mapped(email.to, &Address::email), ", ")), to_rfc3339(email.date),
      header_text(email.subject), email.has_attachments ? "yes" : "no", text::defused_tags(body),
      body.size() < email.body_text.size() ? "\n[…tronqué]" : "");
}

std::string category_lines(std::string_view separator) {
  std::string lines;
  for (auto [category, description] : category_descriptions) {
    lines += fmt::format("- {}{}{}\n", id_of(category), separator, description);
  }
  return lines;
}

}  // namespace plivet::ai
