#pragma once

#include <string>
#include <vector>

#include "ai/answers.hpp"
#include "app/services/services.hpp"
#include "app/tools/arguments.hpp"
#include "base/text.hpp"

// What several tools take.
namespace plivet::tools {

struct NoArguments {};
PLIVET_RECORD(NoArguments)

PLIVET_ENUM(Format, markdown, json)

// A UID or a count, which is never 0.
struct Positive {
  uint32_t value = 1;

  static Schema schema() {
    Schema whole = schema_of<uint32_t>();
    whole.minimum = 1;
    return whole;
  }
  static Positive read(json::Node node) {
    const auto number = read_whole_number<uint32_t>(node);
    if (number == 0) node.refuse_type("a positive number");
    return {number};
  }
};

// The user's agreement. When it is missing, the tool says how to get it, once it has checked what comes
// first.
struct Approval {
  static constexpr bool checked_by_tool = true;
  bool given = false;

  static Schema schema() { return {.type = "boolean"}; }
  static Approval read(json::Node node) { return {node.boolean()}; }
};

// Models often write a single address without its list.
struct Addresses {
  std::vector<std::string> list;

  static Schema schema() { return schema_of<std::vector<std::string>>(); }
  static Addresses read(json::Node node) {
    if (node.is(json::Node::Kind::string)) return {{json::read<std::string>(node)}};
    return {json::read<std::vector<std::string>>(node)};
  }
};

// A value of an enumeration in any case, or "none" to take away the one that is set.
template <NamedEnum E>
struct OrNone {
  std::optional<E> value;

  static Schema schema() {
    Schema schema = schema_of<E>();
    schema.choices.push_back("none");
    return schema;
  }
  static OrNone read(json::Node node) {
    const std::optional<E> known = ai::from_loose_id<E>(node.string());
    if (!known && node.string() != "none" && !text::is_blank(node.string())) node.refuse_type("a known id");
    return {known};
  }
};

// Changes the setting only if the argument was given.
template <class E>
void assign_given(std::optional<E>& setting, const std::optional<OrNone<E>>& argument) {
  if (argument) setting = argument->value;
}

inline constexpr FieldOptions prop_account_id{
    .doc = "Identifiant ou adresse du compte (plivet_list_accounts). Absent : tous les comptes."};
inline constexpr FieldOptions prop_one_account{.doc =
                                                   "Identifiant ou adresse du compte (plivet_list_accounts)"};
inline constexpr FieldOptions prop_response_format{.defaulted = true,
                                                   .doc = "markdown (lisible) ou json (structuré)"};
inline constexpr FieldOptions prop_attachments{
    .doc = "Chemins complets de fichiers sur l'ordinateur de l'utilisateur (18 Mo au total)"};
inline constexpr FieldOptions prop_limit{.defaulted = true,
                                         .doc = "Nombre de mails (20 par défaut, 200 au plus)"};
inline constexpr FieldOptions prop_approval{.doc = "true seulement si l'utilisateur a donné son accord"};

inline constexpr Positive usual_limit{20};

inline uint32_t page_size(Positive limit) {
  return std::min(limit.value, 200u);
}

// A mail of an inbox.
struct StoredMail {
  std::string account_id;
  Positive uid;
};
PLIVET_RECORD(StoredMail, (account_id, doc("Identifiant du compte, tel que renvoyé par les listes")),
              (uid, doc("Numéro du mail dans la boîte (uid)")))

struct InServerFolder {
  std::string account_id;
  std::string folder;
};
PLIVET_RECORD(
    InServerFolder, (account_id, prop_one_account),
    (folder, doc("Dossier de la messagerie (plivet_list_server_folders), ou son rôle : inbox, sent, trash…")))

// The argument, trimmed. Fails if it is blank.
inline std::string require_text(std::string_view argument, std::string_view value) {
  if (text::is_blank(value)) refuse_argument(argument, "il est vide");
  return std::string(text::trim(value));
}

}  // namespace plivet::tools
