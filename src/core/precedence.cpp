#include "core/precedence.hpp"

#include "base/lists.hpp"
#include "base/text.hpp"
#include "core/conditions.hpp"

namespace plivet::rules {
namespace {

// A rule that changes neither the bucket, the category nor the folder has no say here.
bool places_mail(const Preset& preset) {
  return preset.bucket || preset.category || preset.folder_id;
}

// Takes the offer unless an earlier one stands.
template <class T, class Source>
void offer(std::optional<T>& value, std::optional<Source>& source, const std::optional<T>& offered,
           Source by) {
  if (value || !offered) return;
  value = offered;
  source = by;
}

}  // namespace

Precedence::Precedence(std::vector<std::string> own_addresses, const std::vector<SenderRule>& sender_rules,
                       std::vector<Preset> presets, std::optional<std::string> important_folder_id,
                       Instant now)
    : own_addresses_(std::move(own_addresses)),
      presets_(filtered(std::move(presets), places_mail)),
      important_folder_id_(std::move(important_folder_id)),
      old_before_(now - old_age) {
  for (const SenderRule& rule : sender_rules) {
    by_sender_.emplace(rule.sender, Choice{rule.bucket, rule.category, rule.folder_id});
  }
}

void Precedence::apply(MailRow& row, const std::optional<std::string>& ai_label) const {
  auto sender_rule = by_sender_.find(text::lower(row.email.from.email));
  const Choice by_sender = sender_rule == by_sender_.end() ? Choice{} : sender_rule->second;
  row.sender_category = by_sender.category;
  const std::optional<Category> chosen = row.choice.category ? row.choice.category : by_sender.category;
  // A rule on a category tests the one that the user gave the mail or its sender, as the user sees it.
  row.rule_category = chosen ? chosen : row.category();
  const Preset* preset = preset_for(row.email, row.rule_category);
  const Choice by_preset = preset ? Choice{preset->bucket, preset->category, preset->folder_id} : Choice{};

  offer(row.forced_bucket, row.forced_by, row.choice.bucket, ForcedBy::mail);
  offer(row.forced_bucket, row.forced_by, by_sender.bucket, ForcedBy::sender);
  offer(row.forced_bucket, row.forced_by, by_preset.bucket, ForcedBy::preset);
  if (!row.classification && row.email.date < old_before_) {
    offer(row.forced_bucket, row.forced_by, {Bucket::filed}, ForcedBy::old);
  }

  // A category that the user gave the mail sets aside the folder that the model proposed, which comes back
  // if that choice is undone.
  const std::optional<std::string>& proposal = row.choice.category ? std::nullopt : ai_label;
  offer(row.folder_id, row.folder_by, row.choice.folder_id, FolderBy::mail);
  offer(row.folder_id, row.folder_by, by_sender.folder_id, FolderBy::sender);
  // A broad rule must not bury the one mail among its matches that the model found important.
  if (!proposal || proposal != important_folder_id_) {
    offer(row.folder_id, row.folder_by, by_preset.folder_id, FolderBy::preset);
  }
  offer(row.folder_id, row.folder_by, proposal, FolderBy::ai);

  if (auto& verdict = row.classification) {
    verdict->category = chosen.value_or(by_preset.category.value_or(verdict->category));
    if (preset) verdict->importance = preset->importance.value_or(verdict->importance);
  }
  if (preset) row.preset = preset->name;
  row.from_me = is_from_me(row.email);
}

const Preset* Precedence::preset_for(const EmailMessage& email, std::optional<Category> category) const {
  MailMatcher mail(email, category);
  return find_first(presets_, [&](const Preset& preset) { return mail.selects(preset); });
}

// A contact form sends from the user's own address, with the visitor in Reply-To.
bool Precedence::is_from_me(const EmailMessage& mail) const {
  auto is_own = [this](const std::string& address) { return contains(own_addresses_, address); };
  return is_own(text::lower(text::trim(mail.from.email))) &&
         std::ranges::all_of(split_addresses(mail.header("Reply-To").value_or("")), is_own);
}

}  // namespace plivet::rules
