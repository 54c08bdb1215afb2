#include "app/tools/settings_tools.hpp"

#include "app/providers/lookup.hpp"
#include "app/store/accounts.hpp"
#include "app/store/reply_memory.hpp"
#include "app/store/settings.hpp"
#include "app/tools/answers.hpp"
#include "app/tools/executor.hpp"
#include "app/tools/folder_tools.hpp"
#include "app/tools/rule_tools.hpp"
#include "app/tools/texts.hpp"
#include "app/tools/tool.hpp"
#include "base/lists.hpp"

namespace plivet::tools {
namespace {

template <class T>
std::vector<T> parse_each(std::string_view argument, const std::vector<std::string>& texts,
                          std::optional<T> (*parse)(std::string_view), std::string_view expected) {
  std::vector<T> values;
  for (const std::string& given : texts) {
    const std::optional<T> value = parse(text::trim(given));
    if (!value) refuse_argument(argument, fmt::format("« {} » n'est pas {}", given, expected));
    append_unique(values, *value);
  }
  return values;
}

void change_schedule(AssistantSettings& settings, const UpdateSettings& change) {
  settings.schedule_enabled = change.schedule_enabled.value_or(settings.schedule_enabled);
  if (change.slots) {
    if (change.slots->empty()) refuse_argument("slots", "il faut au moins une heure");
    settings.schedule.slots = parse_each("slots", *change.slots, TimeOfDay::parse, "une heure comme 08:30");
    std::ranges::sort(settings.schedule.slots);
  }
  if (change.days)
    settings.schedule.days = parse_each("days", *change.days, parse_weekday, "un jour comme Mon ou Sun");
}

void change_writing(WritingSettings& writing, const UpdateSettings& change) {
  if (change.style) writing.style = text::trim(*change.style);
  if (!change.by_category) return;
  for (const auto& [category, style] : *change.by_category) {
    if (!from_id<Category>(category)) {
      refuse_argument("by_category", fmt::format("« {} » n'est pas une catégorie ({})", category,
                                                 text::join(ids_of<Category>, ", ")));
    }
    writing.by_category.erase(category);
    if (auto trimmed = text::non_blank(style)) writing.by_category.emplace(category, *trimmed);
  }
}

std::string schedule_text(const AssistantSettings& settings) {
  const Schedule& schedule = settings.schedule;
  return fmt::format(
      "{} ; heures {} ; jours {}",
      settings.schedule_enabled ? "activés" : "désactivés (l'IA trie à chaque relève)",
      text::join(mapped(schedule.slots, [](TimeOfDay slot) { return slot.text().substr(0, 5); }), ", "),
      schedule.days.empty() ? "tous" : text::join(mapped(schedule.days, weekday_name), ", "));
}

std::string accounts_text(Store& store) {
  return bullet_list(mapped(store::list_accounts(store), &AccountConfig::email), "Aucun compte.");
}

std::string provider_text(const Services& services) {
  try {
    providers::resolve_provider(services);
    return "Prête.";
  } catch (const Error& error) {
    return fmt::format("Pas encore utilisable : {}", error.what());
  }
}

}  // namespace

std::string get_settings(const Services& services, const NoArguments&) {
  Store& store = services.store;
  const AssistantSettings settings = store::load_assistant_settings(store);
  const WritingSettings writing = store::load_writing_settings(store);
  const bool may_send = store::get_bool_setting(store, store::keys::agents_may_send);

  std::vector<std::string> lines{
      "IA : " + settings.provider_id,
      "Passages planifiés : " + schedule_text(settings),
      fmt::format("Envoi par un agent : {} (seul l'utilisateur le change, dans Réglages → Agents IA)",
                  may_send ? "autorisé" : "désactivé"),
      "Ton des réponses : " + text::non_blank(writing.style).value_or("aucune consigne"),
  };
  for (const auto& [category, style] : writing.by_category)
    lines.push_back(fmt::format("Ton pour {} : {}", category, style));
  // A style may have been written by a model that read a mail: on one line, none can pass for a setting.
  return bullet_list(mapped(lines, text::collapse_spaces), "");
}

std::string update_settings(const Services& services, const UpdateSettings& arguments) {
  const bool of_schedule = arguments.schedule_enabled || arguments.slots || arguments.days;
  const bool of_writing = arguments.style || arguments.by_category;
  if (!of_schedule && !of_writing) {
    throw Unstarted(
        "Dis quoi changer : « schedule_enabled », « slots », « days », « style » ou « by_category ».");
  }
  Store& store = services.store;
  in_one_transaction(store, [&] {
    if (of_schedule) {
      store::update_assistant_settings(
          store, [&](AssistantSettings& settings) { change_schedule(settings, arguments); });
    }
    if (of_writing) {
      store::update_setting<WritingSettings>(
          store, store::keys::writing, [&](WritingSettings& writing) { change_writing(writing, arguments); });
    }
  });
  return "Réglages enregistrés.\n" + get_settings(services, {});
}

std::string setup_guide(const Services& services, const NoArguments&) {
  const std::pair<std::string_view, std::function<std::string()>> sections[] = {
      {"Comptes", [&] { return accounts_text(services.store); }},
      {"IA de tri", [&] { return provider_text(services); }},
      {"Règles", [&] { return list_rules(services, {}); }},
      {"Dossiers", [&] { return list_folders(services, {}); }},
      {"Réglages", [&] { return get_settings(services, {}); }},
  };
  std::string guide(texts::setup_guide_md);
  for (const auto& [title, state] : sections) {
    guide += fmt::format("\n### {}\n{}\n", title, best_effort(state).value_or("Illisible pour le moment."));
  }
  return guide;
}

}  // namespace plivet::tools

std::string plivet::mcp::setup_guide(const Services& services) {
  return tools::setup_guide(services, {});
}
