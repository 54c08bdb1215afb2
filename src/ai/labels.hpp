#pragma once

#include "ai/provider.hpp"
#include "core/email.hpp"

namespace plivet {

// One of the user's own categories, as it is offered to the model.
struct UserCategory {
  std::string id;  // of its local folder
  std::string name;
  std::string details;  // what belongs in it
};

namespace ai {

// Asks the model, in one request, which category each mail clearly belongs to. Answers the category's id, or
// nothing, for each mail. Throws AiError.
std::vector<std::optional<std::string>> label_batch(const Provider& provider,
                                                    const std::vector<UserCategory>& categories,
                                                    const std::vector<EmailMessage>& mails);

}  // namespace ai
}  // namespace plivet
