#pragma once

#include "core/command_words.hpp"

namespace plivet {

// What a message asks for, going by its keywords alone.
struct RemoteIntent {
  enum class Kind { digest, sort_now, draft, send, revise, cancel, file, help, other };

  Kind kind = Kind::other;
  // Of drafts for `send` and `revise`, else of mails. `revise` has at least one.
  assistant::Numbers numbers;
  std::string instruction;     // of `revise`
  Place place = Place::filed;  // of `file`
  // Of a `send` that makes an exception, as in "envoie tout sauf la 2": the numbers not to go, if it gives
  // any.
  std::optional<std::vector<std::size_t>> withheld;

  bool operator==(const RemoteIntent&) const = default;
};

namespace remote {

RemoteIntent parse_intent(std::string_view message);

// Whether the message is a bare "ok" or "oui", which agrees to whatever was said before it.
bool is_bare_agreement(std::string_view message);

// Whether the folded word is one by which a message asks for a mail to be filed or thrown away.
bool asks_to_file(std::string_view word);

// Whether a request to send is short and says nothing else. Keywords misread "envoie-moi le point" and
// "envoie la dernière" as asking for every draft, and a mail cannot be called back. One that numbers no draft
// and speaks of a single one, as "envoie-la" does, is plain only while no other is pending.
bool is_plain_send_request(std::string_view message, std::size_t drafts_pending);

}  // namespace remote
}  // namespace plivet
