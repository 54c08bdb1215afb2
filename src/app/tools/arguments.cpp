#include "app/tools/arguments.hpp"

#include "base/text.hpp"

namespace plivet::tools {

// In the order of the keys, like all the JSON that agents read.
PLIVET_RECORD(Schema, (values, key("additionalProperties"), omit_absent),
              (initial, key("default"), omit_absent), (description, omit_absent),
              (choices, key("enum"), omit_absent), (items, omit_absent), (minimum, omit_absent),
              (properties, omit_absent), (required, omit_absent), type)

namespace {

std::string expectation(const Schema& schema) {
  if (!schema.choices.empty()) return "l'une de ces valeurs : " + text::join(schema.choices, ", ");
  if (schema.minimum)
    return fmt::format("un nombre entier de {} à {}", *schema.minimum, schema.largest.value());
  if (schema.type == "string") return "un texte";
  if (schema.type == "boolean") return "true ou false";
  if (schema.type == "array") return "une liste";
  return schema.values ? "un objet dont les valeurs sont des textes" : "un objet";
}

}  // namespace

json::Raw Schema::written() const {
  return {json::write(*this)};
}

void refuse_missing(std::string_view argument) {
  throw Unstarted(fmt::format("Argument « {} » manquant.", argument));
}

void refuse_argument(std::string_view argument, std::string_view reason) {
  throw Unstarted(fmt::format("Argument « {} » invalide : {}.", argument, reason));
}

void refuse_argument(std::string_view argument, const Schema& expected) {
  refuse_argument(argument, "il faut " + expectation(expected));
}

}  // namespace plivet::tools
