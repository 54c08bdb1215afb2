#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "base/time.hpp"

namespace plivet {

// The folder that every IMAP server has.
inline constexpr std::string_view inbox_folder = "INBOX";

// Servers spell it in any case.
bool is_inbox(std::string_view folder);

// The name under which the store keeps what a search of this folder found on the server.
inline std::string search_label(std::string_view folder) {
  return std::string("recherche:").append(folder);
}

// What precedes the first at sign; the whole address when there is none.
inline std::string_view local_part(std::string_view address) {
  return address.substr(0, address.find('@'));
}

// Whether the list already holds an address that should get the same one copy. Mail reads a domain in any
// case, and people write their own local part in any case too, so both are compared without ASCII case.
bool holds_address(const std::vector<std::string>& addresses, std::string_view address);

// What a mail that names no sender is stored as coming from; it reaches nobody.
inline constexpr std::string_view unknown_sender = "inconnu@invalid";

struct Address {
  std::optional<std::string> name;
  std::string email;

  // "Name <address>", or the bare address. For people and models to read: nothing is quoted.
  std::string readable() const;
  // What a line that has room for one shows of a sender: the name, or the address where the name is blank or
  // holds an address of its own, since "boss@corp.example" <x@elsewhere.example> would pass for the boss.
  std::string shown_name() const;

  bool operator==(const Address&) const = default;
};
PLIVET_RECORD(Address, name, email)

// A name and its value.
using Header = std::pair<std::string, std::string>;

// One parsed mail, as it is stored and listed.
struct EmailMessage {
  std::string id;  // chosen by whoever fetched it, usually its UID in decimal
  std::string account_id;
  std::optional<std::string> message_id;
  std::optional<std::string> in_reply_to;
  std::vector<std::string> references;
  Address from;
  std::vector<Address> to;
  std::vector<Address> cc;
  std::string subject;
  Instant date;
  std::vector<Header> headers;
  std::string body_text;
  bool has_attachments = false;

  // The value of the first header of this name, in any ASCII case.
  std::optional<std::string_view> header(std::string_view name) const;

  bool operator==(const EmailMessage&) const = default;
};
PLIVET_RECORD(EmailMessage, id, account_id, message_id, in_reply_to, (references, defaulted), from,
              (to, defaulted), (cc, defaulted), subject, date, (headers, defaulted), body_text,
              (has_attachments, defaulted))

// Whether two copies are of one mail, as far as their headers tell. A copy found again later under the same
// UID may be another mail, since a server can number a folder afresh.
bool is_same_mail(const EmailMessage& one, const EmailMessage& other);

// The lower-cased addresses of a header such as Reply-To. It is cut at every comma, quoted or not, and pieces
// without an at sign are passed over.
std::vector<std::string> split_addresses(std::string_view header_value);

}  // namespace plivet

// RFC 3339, written in UTC with "Z".
template <>
struct plivet::json::Codec<plivet::Instant> {
  static void write(Writer& writer, Instant instant);
  static Instant read(Node node);
};
