#pragma once

#include <set>
#include <string>
#include <string_view>

// What subject lines tell of a conversation, for the mail that carries no reply headers.
namespace plivet::rules {

struct ThreadKey {
  std::string key;  // the subject in lower case, without its "Re:" and "Fwd:"
  bool forwarded = false;

  bool operator==(const ThreadKey&) const = default;
};

ThreadKey thread_key(std::string_view subject);

// The words that look like the number of an order, a ticket or a file, in lower case.
std::set<std::string> reference_tokens(std::string_view subject);

// Stricter than `thread_key`: a bare prefix, after one "[tag]" at most.
bool is_reply_or_forward(std::string_view subject);

}  // namespace plivet::rules
