#include "app/tools/rule_tools.hpp"

#include "ai/preset.hpp"
#include "app/presets/presets.hpp"
#include "app/store/decisions.hpp"
#include "app/store/presets.hpp"
#include "app/tools/answers.hpp"
#include "app/tools/lookups.hpp"
#include "app/tools/tool.hpp"
#include "base/lists.hpp"

namespace plivet::tools {
namespace {

// The reader drops a condition that it cannot use, which would make the rule catch more than was meant.
Condition usable_condition(const RuleCondition& given) {
  auto draft = best_effort([&] {
    return ai::parse_preset_draft(fmt::format(R"({{"conditions":[{}]}})", json::write(given)), "", nullptr);
  });
  if (!draft) {
    refuse_argument("conditions",
                    fmt::format("« {} » ne convient pas à {} (valeur vide, catégorie inconnue, ou "
                                "domaine grand public, pour lequel il faut from_address)",
                                given.value, id_of(given.type)));
  }
  return draft->preset.conditions.at(0);
}

Preset save_amended(Store& store, Preset rule, const RuleFields& fields) {
  if (fields.name || rule.name.empty()) rule.name = ai::rule_name(fields.name.value_or(""), nullptr);
  if (fields.description) rule.description = text::trim(*fields.description);
  if (fields.conditions) rule.conditions = mapped(*fields.conditions, usable_condition);
  if (fields.instructions) rule.instructions = text::trim(*fields.instructions);
  assign_given(rule.bucket, fields.bucket);
  assign_given(rule.category, fields.category);
  assign_given(rule.importance, fields.importance);
  if (rule.conditions.empty() && rule.instructions.empty()) {
    throw Unstarted("Dis quels mails la règle vise : « conditions », ou « instructions » pour l'IA.");
  }
  return store.transaction([&] {
    if (fields.folder) rule.folder_id = destination_folder(store, *fields.folder);
    return store::save_preset(store, std::move(rule));
  });
}

Preset named_rule(Store& store, std::string_view id) {
  const std::vector<Preset> rules = store::list_presets(store);
  const Preset* rule = find_by(rules, &Preset::id, id);
  if (!rule) refuse_argument("id", fmt::format("règle « {} » introuvable (plivet_list_rules)", id));
  return *rule;
}

std::string rule_line(Store& store, const PresetWithMatches& counted) {
  const Preset& rule = counted.preset;
  auto conditions = mapped(rule.conditions, [](const Condition& condition) {
    return fmt::format("{} « {} »", id_of(condition.type), condition.value);
  });
  std::string line =
      fmt::format("« {} » (id {}{}) : {} → {}", rule.name, rule.id, rule.enabled ? "" : ", suspendue",
                  conditions.empty() ? "sans condition" : text::join(conditions, " et "),
                  choice_text(store, {rule.bucket, rule.category, rule.folder_id}));
  if (rule.importance) line += fmt::format(", importance {}", id_of(*rule.importance));
  if (!rule.instructions.empty()) line += fmt::format(" ; consigne : {}", rule.instructions);
  // Names, values and instructions may come from a model or a mail: on one line, none can pass for a rule.
  return text::collapse_spaces(fmt::format("{} ; {} mail(s) récent(s) visé(s)", line, counted.matches));
}

std::string saved_rule_line(Store& store, const Preset& rule) {
  const auto rules = presets::list_presets(store);
  const auto* counted =
      find_first(rules, [&](const PresetWithMatches& one) { return one.preset.id == rule.id; });
  return rule_line(store, counted ? *counted : PresetWithMatches{rule});
}

std::string sender_rule_line(Store& store, const SenderRule& rule) {
  return text::collapse_spaces(fmt::format("Règle d'expéditeur (id {}) → {}", rule.sender,
                                           choice_text(store, {rule.bucket, rule.category, rule.folder_id})));
}

std::optional<SenderRule> sender_rule(Store& store, std::string_view id) {
  const std::string sender = text::lower(text::trim(id));
  const std::vector<SenderRule> rules = store::list_sender_rules(store);
  const SenderRule* rule = find_by(rules, &SenderRule::sender, sender);
  return rule ? std::optional(*rule) : std::nullopt;
}

}  // namespace

std::string list_rules(const Services& services, const NoArguments&) {
  Store& store = services.store;
  auto lines = mapped(presets::list_presets(store), [&](const auto& rule) { return rule_line(store, rule); });
  for (const SenderRule& rule : store::list_sender_rules(store))
    lines.push_back(sender_rule_line(store, rule));
  return bullet_list(lines, "Aucune règle.");
}

std::string create_rule(const Services& services, const RuleFields& arguments) {
  const Preset rule = before_starting([&] { return save_amended(services.store, {}, arguments); });
  return fmt::format("Règle créée : {}.", saved_rule_line(services.store, rule));
}

std::string update_rule(const Services& services, const UpdateRule& arguments) {
  Store& store = services.store;
  const Preset saved = in_one_transaction(store, [&] {
    Preset rule = named_rule(store, arguments.id);
    rule.enabled = arguments.enabled.value_or(rule.enabled);
    return save_amended(store, std::move(rule), arguments.fields);
  });
  return fmt::format("Règle modifiée : {}.", saved_rule_line(store, saved));
}

std::string remove_rule(const Services& services, const RemoveRule& arguments) {
  Store& store = services.store;
  if (const auto sender = sender_rule(store, arguments.id)) {
    store::set_sender_rule(store, sender->sender, {});
    return fmt::format("Règle de l'expéditeur {} retirée.", sender->sender);
  }
  const Preset rule = named_rule(store, arguments.id);
  store::delete_preset(store, rule.id);
  return fmt::format("Règle « {} » retirée.", rule.name);
}

std::string rule_text(Store& store, std::string_view id) {
  if (const auto sender = sender_rule(store, id)) return sender_rule_line(store, *sender);
  return saved_rule_line(store, named_rule(store, id));
}

}  // namespace plivet::tools
