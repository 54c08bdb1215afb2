#pragma once

#include "app/tools/common_arguments.hpp"

// The settings that an agent may see or change. Whether agents may send is for the user alone to change.
namespace plivet::tools {

std::string get_settings(const Services& services, const NoArguments&);

struct UpdateSettings {
  std::optional<bool> schedule_enabled;
  std::optional<std::vector<std::string>> slots;
  std::optional<std::vector<std::string>> days;
  std::optional<std::string> style;
  std::optional<std::map<std::string, std::string>> by_category;
};
PLIVET_RECORD(
    UpdateSettings,
    (schedule_enabled, doc("true : l'IA ne trie qu'aux passages planifiés ; false : à chaque relève")),
    (slots, doc("Heures des passages : 08:00, 12:30…")),
    (days, doc("Jours des passages : Mon, Tue, Wed, Thu, Fri, Sat, Sun. Liste vide : tous les jours.")),
    (style, doc("Ton général des réponses ; vide l'efface")),
    (by_category, doc("Ton par catégorie (quote_request, personal…) ; un texte vide l'efface, les autres "
                      "restent")))
std::string update_settings(const Services& services, const UpdateSettings& arguments);

std::string setup_guide(const Services& services, const NoArguments&);

}  // namespace plivet::tools
