#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/time.hpp"

struct _GMimeObject;

// A mail as MIME describes it. Whatever is called text here is valid UTF-8.
namespace plivet::mime {

// One entry of an address list. A group's members are ordinary entries and its name is none.
struct Mailbox {
  std::optional<std::string> name;
  std::string address;
};

// Refers into its Message.
struct Header {
  std::string_view name;
  std::string_view raw_value;  // bytes as written, folding included

  bool is(std::string_view wanted) const;
  // Unfolded, with its encoded words decoded.
  std::string text() const;
  std::vector<Mailbox> mailboxes() const;
  // Without their angle brackets.
  std::vector<std::string> message_ids() const;
  // The value of a Date header, or the stamp that ends a Received one.
  std::optional<Instant> date() const;
};

// A leaf of the part tree; an embedded message is one leaf. Refers into its Message.
class Part {
 public:
  enum class Kind { text, html, media, message, other };

  Kind kind() const { return kind_; }
  bool has_text() const { return kind_ == Kind::text || kind_ == Kind::html; }
  // Lower-case "type/subtype"; nothing without a Content-Type header.
  const std::optional<std::string>& declared_type() const { return declared_type_; }
  std::optional<std::string> type_parameter(const char* name) const;
  std::optional<std::string> content_id() const;
  std::optional<std::string> file_name() const;
  bool marked_as_attachment() const;
  // Whether its parent is multipart/related.
  bool related() const { return related_; }
  std::optional<std::string> embedded_subject() const;

  // The bytes with their transfer encoding undone.
  std::string content() const;
  // The content with its charset decoded.
  std::string text() const;

 private:
  friend class PartSorter;
  Part(_GMimeObject* object, bool related, bool in_digest);

  _GMimeObject* object_;
  std::optional<std::string> declared_type_;
  Kind kind_;
  bool related_;
  bool cut_ = false;
};

// One thread at a time may read a message.
class Message {
 public:
  // Nothing when the bytes hold no header at all. A message that is cut short is read as far as it goes;
  // `cut` says that it was, such as a preview that stops at a fetch limit.
  static std::optional<Message> parse(std::string_view raw, bool cut = false);

  const std::vector<Header>& headers() const { return headers_; }
  const Header* last_header(std::string_view name) const;
  bool is_multipart_mixed() const;

  // Each list is in the order of the message. An inline picture is both in a body and among the attachments.
  const std::vector<Part>& parts() const { return parts_; }
  // What makes up the mail for a reader who prefers plain text, and for one who prefers HTML.
  const std::vector<Part>& text_body() const { return text_body_; }
  const std::vector<Part>& html_body() const { return html_body_; }
  const std::vector<Part>& attachments() const { return attachments_; }

 private:
  friend class PartSorter;
  std::shared_ptr<_GMimeObject> root_;
  std::vector<Header> headers_;
  std::vector<Part> parts_, text_body_, html_body_, attachments_;
};

}  // namespace plivet::mime
