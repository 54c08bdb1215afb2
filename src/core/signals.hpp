#pragma once

#include <unordered_set>

#include "core/classification.hpp"
#include "core/email.hpp"

namespace plivet {

// What is known of the user's own mail. Addresses and domains are in lower case, Message-IDs as they came.
struct ClassifyContext {
  using Set = std::unordered_set<std::string>;

  Set contacts;
  Set recent_sent_ids;
  Set known_ids;    // of the user's other conversations
  Set own_domains;  // free-mail domains excepted
  Set own_addresses;
  Set answered_ids;  // of the received mails that the user has answered
};

namespace rules {

// Never gives `first_contact`, which takes the stored mail to establish.
std::vector<Signal> find_signals(const EmailMessage& email, const ClassifyContext& context);

// Whether the signals tell of a machine rather than a person.
bool is_automated(const std::vector<Signal>& signals);

bool is_non_delivery_report(const EmailMessage& email);
// An absence notice or a read receipt.
bool is_automatic_reply(const EmailMessage& email);

// The lower-cased words of the sender's address before its "@", which "+", "-", "." and "_" separate.
std::vector<std::string> local_part_tokens(const EmailMessage& email);

}  // namespace rules
}  // namespace plivet
