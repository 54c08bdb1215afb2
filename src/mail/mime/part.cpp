#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/mime/charsets.hpp"
#include "mail/mime/gmime.hpp"
#include "mail/mime/message.hpp"

namespace plivet::mime {

namespace {

std::optional<std::string> optional_text(const char* decoded) {
  if (!decoded) return std::nullopt;
  return repair_decoded_text(decoded);
}

std::optional<std::string> declared_type_of(GMimeObject* object, bool in_digest) {
  GMimeHeader* header = g_mime_header_list_get_header(object->headers, "Content-Type");
  if (!header) return in_digest ? std::optional<std::string>("message/rfc822") : std::nullopt;
  const char* raw_value = g_mime_header_get_raw_value(header);
  const std::string_view value = raw_value ? raw_value : "";
  const std::string_view written = value.substr(0, value.find(';'));
  if (!text::contains(written, "/") && text::is_ascii(written) && !text::is_blank(written)) {
    return text::ascii_lower(text::trim(written)) + "/octet-stream";
  }
  OwnedText type(g_mime_content_type_get_mime_type(g_mime_object_get_content_type(object)));
  return text::ascii_lower(text::to_valid_utf8(type.get()));
}

std::string unfolded_raw_value(GMimeObject* object, const char* header_name) {
  GMimeHeader* header = g_mime_header_list_get_header(object->headers, header_name);
  const char* raw_value = header ? g_mime_header_get_raw_value(header) : nullptr;
  std::string value = raw_value ? raw_value : "";
  std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
  return value;
}

// A file name may be written as encoded words, which GMime decodes as it reads the header: it is read again
// once they are requoted.
std::optional<std::string> name_parameter(GMimeObject* object, bool in_disposition) {
  const char* header_name = in_disposition ? "Content-Disposition" : "Content-Type";
  const char* name = in_disposition ? "filename" : "name";
  const std::string value = unfolded_raw_value(object, header_name);
  if (!text::contains(value, "=?")) {
    return optional_text(in_disposition ? g_mime_object_get_content_disposition_parameter(object, name)
                                        : g_mime_object_get_content_type_parameter(object, name));
  }
  const std::string requoted = requote_encoded_words(value);
  if (in_disposition) {
    Object<GMimeContentDisposition> disposition(g_mime_content_disposition_parse(nullptr, requoted.c_str()));
    return optional_text(disposition ? g_mime_content_disposition_get_parameter(disposition.get(), name)
                                     : nullptr);
  }
  Object<GMimeContentType> type(g_mime_content_type_parse(nullptr, requoted.c_str()));
  return optional_text(type ? g_mime_content_type_get_parameter(type.get(), name) : nullptr);
}

Part::Kind kind_of(GMimeObject* object, std::string_view type) {
  const auto message_subtype = text::strip_prefix(type, "message/");
  if (message_subtype && contains(embedded_mail_subtypes, *message_subtype)) return Part::Kind::message;
  // A multipart is a leaf only when its boundary never comes, and then what it holds is the text.
  if (type == "text/plain" || type == "text/octet-stream" || GMIME_IS_MULTIPART(object))
    return Part::Kind::text;
  if (type == "text/html") return Part::Kind::html;
  const bool media = type.starts_with("image/") || type.starts_with("audio/") || type.starts_with("video/");
  return media ? Part::Kind::media : Part::Kind::other;
}

std::string read_whole(GMimeStream* stream) {
  g_mime_stream_reset(stream);
  std::string bytes(std::max<gint64>(g_mime_stream_length(stream), 0), '\0');
  if (!bytes.empty())
    bytes.resize(std::max<ssize_t>(g_mime_stream_read(stream, bytes.data(), bytes.size()), 0));
  return bytes;
}

std::string undo_transfer_encoding(std::string bytes, GMimeContentEncoding encoding) {
  if (encoding != GMIME_CONTENT_ENCODING_BASE64 && encoding != GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE) {
    return bytes;
  }
  GMimeEncoding decoder;
  g_mime_encoding_init_decode(&decoder, encoding);
  std::string decoded(g_mime_encoding_outlen(&decoder, bytes.size()), '\0');
  decoded.resize(g_mime_encoding_flush(&decoder, bytes.data(), bytes.size(), decoded.data()));
  return decoded;
}

}  // namespace

Part::Part(_GMimeObject* object, bool related, bool in_digest)
    : object_(object),
      declared_type_(declared_type_of(object, in_digest)),
      kind_(kind_of(object, declared_type_.value_or("text/plain"))),
      related_(related) {}

std::optional<std::string> Part::type_parameter(const char* name) const {
  return optional_text(g_mime_object_get_content_type_parameter(object_, name));
}

std::optional<std::string> Part::content_id() const {
  return optional_text(g_mime_object_get_header(object_, "Content-ID"));
}

std::optional<std::string> Part::file_name() const {
  auto name = name_parameter(object_, true);
  // Some senders write an empty filename beside the name they gave the type.
  if (name && !text::is_blank(*name)) return name;
  auto type_name = name_parameter(object_, false);
  return type_name ? type_name : name;
}

bool Part::marked_as_attachment() const {
  GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object_);
  return disposition && g_mime_content_disposition_is_attachment(disposition);
}

std::optional<std::string> Part::embedded_subject() const {
  const std::optional<Message> embedded = kind_ == Kind::message ? Message::parse(content()) : std::nullopt;
  const Header* subject = embedded ? embedded->last_header("Subject") : nullptr;
  return subject ? std::optional(subject->text()) : std::nullopt;
}

std::string Part::content() const {
  if (GMIME_IS_MULTIPART(object_)) {
    const char* prologue = g_mime_multipart_get_prologue(GMIME_MULTIPART(object_));
    return prologue ? prologue : "";
  }
  GMimeDataWrapper* wrapper = GMIME_IS_PART(object_) ? g_mime_part_get_content(GMIME_PART(object_)) : nullptr;
  if (!wrapper) return "";
  return undo_transfer_encoding(read_whole(wrapper->stream), wrapper->encoding);
}

std::string Part::text() const {
  return decode_body(content(), type_parameter("charset"), cut_);
}

}  // namespace plivet::mime
