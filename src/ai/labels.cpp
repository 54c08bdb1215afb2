#include "ai/labels.hpp"

#include "ai/answers.hpp"
#include "ai/texts.hpp"
#include "ai/triage_prompt.hpp"
#include "base/text.hpp"

namespace plivet::ai {
namespace {

constexpr std::size_t body_chars = 800;
constexpr std::size_t base_tokens = 1500;
constexpr std::size_t tokens_per_mail = 40;

struct Entry {
  json::Raw id;
  std::optional<std::string> category;  // "c1" for the first
};
PLIVET_RECORD(Entry, (id, defaulted), (category, defaulted))

struct Labels {
  std::vector<Entry> results;
};
PLIVET_RECORD(Labels, results)

std::string label_prompt(const std::vector<UserCategory>& categories) {
  std::string lines;
  std::size_t number = 0;
  for (const UserCategory& category : categories) {
    lines +=
        fmt::format("- c{}: {} — {}\n", ++number, text::trim(category.name), text::trim(category.details));
  }
  return fmt::format(fmt::runtime(text::trim_end(texts::label_prompt_txt)), fmt::arg("categories", lines));
}

std::string render_mails(const std::vector<EmailMessage>& mails) {
  std::vector<std::string> rendered;
  for (const EmailMessage& mail : mails) {
    rendered.push_back(fmt::format("<email id=\"{}\">\nFrom: {} <{}>\nSubject: {}\n\n{}\n</email>",
                                   rendered.size() + 1, header_text(mail.from.name.value_or("")),
                                   header_text(mail.from.email), header_text(mail.subject),
                                   text::defused_tags(text::first_chars(mail.body_text, body_chars))));
  }
  return text::join(rendered, "\n\n");
}

}  // namespace

std::vector<std::optional<std::string>> label_batch(const Provider& provider,
                                                    const std::vector<UserCategory>& categories,
                                                    const std::vector<EmailMessage>& mails) {
  Completion completion = provider.complete(json_request(label_prompt(categories), render_mails(mails),
                                                         base_tokens + tokens_per_mail * mails.size()));
  Labels labels = read_completion(completion, read_answer<Labels>);

  std::vector<std::optional<std::string>> slots(mails.size());
  for (const Entry& entry : labels.results) {
    if (!entry.category) continue;
    auto mail = index_from_id(entry.id, mails.size());
    auto category =
        index_from_number(text::trim_start_chars(text::trim(*entry.category), U"cC"), categories.size());
    if (mail && category) slots[*mail] = categories[*category].id;
  }
  return slots;
}

}  // namespace plivet::ai
