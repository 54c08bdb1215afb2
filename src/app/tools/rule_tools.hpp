#pragma once

#include "app/tools/common_arguments.hpp"
#include "core/classification.hpp"

// The user's sorting rules.
namespace plivet::tools {

PLIVET_ENUM(RuleTest, from_address, from_domain, subject_contains, body_contains, category)

struct RuleCondition {
  RuleTest type = RuleTest::from_address;
  std::string value;
};
PLIVET_RECORD(RuleCondition, type,
              (value, doc("Adresse, domaine, texte cherché ou identifiant de catégorie")))

struct RuleFields {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::vector<RuleCondition>> conditions;
  std::optional<std::string> folder;
  std::optional<OrNone<Bucket>> bucket;
  std::optional<OrNone<Category>> category;
  std::optional<OrNone<Importance>> importance;
  std::optional<std::string> instructions;
};
PLIVET_RECORD(RuleFields, (name, doc("Nom court")),
              (description, doc("La demande de l'utilisateur, en une phrase")),
              (conditions, doc("Les mails visés : toutes doivent être vraies")),
              (folder, doc("Dossier de Plivet où les classer, créé au besoin ; vide : aucun")),
              (bucket, doc("Boîte où les mettre")), (category, doc("Sorte de mail à leur donner")),
              importance, (instructions, doc("Consigne pour l'IA de tri, quand il faut du jugement")))

inline constexpr FieldOptions prop_rule_id{.doc = "Identifiant de la règle (plivet_list_rules)"};

std::string list_rules(const Services& services, const NoArguments&);

std::string create_rule(const Services& services, const RuleFields& arguments);

struct UpdateRule {
  std::string id;
  std::optional<bool> enabled;
  RuleFields fields;
};
PLIVET_RECORD(UpdateRule, (id, prop_rule_id), (enabled, doc("false suspend la règle")), (fields, flatten))
std::string update_rule(const Services& services, const UpdateRule& arguments);

struct RemoveRule {
  std::string id;  // or the address of a sender's rule
};
PLIVET_RECORD(RemoveRule, (id, prop_rule_id))
std::string remove_rule(const Services& services, const RemoveRule& arguments);
// The rule of this id, or of this sender, as the list of rules shows it.
std::string rule_text(Store& store, std::string_view id);

}  // namespace plivet::tools
