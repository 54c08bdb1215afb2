#include "mail/smtp/parts.hpp"

#include <algorithm>
#include <functional>

#include "base/error.hpp"
#include "base/text.hpp"
#include "base/url.hpp"
#include "mail/signature/inline_images.hpp"
#include "mail/signature/signature.hpp"
#include "mail/smtp/headers.hpp"

namespace plivet::smtp {
namespace {

using Part = mime::Object<GMimeObject>;

constexpr std::size_t max_plain_line_bytes = 74;
// Past this, a file name is cut into several parameters, so that no header line is too long.
constexpr std::size_t max_quoted_name_bytes = 255;

constexpr std::string_view html_head =
    R"(<!doctype html><html><head><meta charset="utf-8"></head><body>)"
    R"(<div style="font-family:Arial,Helvetica,sans-serif;font-size:14px;line-height:1.5;color:#1d2433">)";

std::string with_crlf(std::string_view text) {
  std::string with_lf = text::replace_all(text::replace_all(text, "\r\n", "\n"), "\r", "\n");
  return text::replace_all(with_lf, "\n", "\r\n");
}

bool is_printable(char c) {
  return c == '\t' || (c >= ' ' && c <= '~');
}

// A mailbox file would take such a line for the start of the next mail, so what writes one makes it ">From".
bool is_mailbox_separator(std::string_view line) {
  return line.starts_with("From ");
}

// Short printable lines between CRLFs: the only bytes that every server and mailbox file passes on unchanged.
bool travels_unchanged(std::string_view bytes) {
  for (;;) {
    std::size_t end = bytes.find("\r\n");
    std::string_view line = bytes.substr(0, end);
    if (line.size() > max_plain_line_bytes || !std::ranges::all_of(line, is_printable) ||
        is_mailbox_separator(line)) {
      return false;
    }
    if (end == bytes.npos) return true;
    bytes.remove_prefix(end + 2);
  }
}

// `text` has CRLF line breaks. Each counts as the one byte that the user wrote, so that the CRs added for the
// way do not send a short text of a few lines in base64.
GMimeContentEncoding text_encoding(std::string_view text) {
  if (travels_unchanged(text)) return GMIME_CONTENT_ENCODING_7BIT;
  const auto line_breaks = static_cast<std::size_t>(std::ranges::count(text, '\r'));
  const auto escaped = static_cast<std::size_t>(std::ranges::count_if(text, std::not_fn(is_printable)));
  const std::size_t written = text.size() - line_breaks;
  return escaped - line_breaks > written / 3 ? GMIME_CONTENT_ENCODING_BASE64
                                             : GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
}

bool is_token(std::string_view word) {
  return !word.empty() && word.size() <= 127 && std::ranges::all_of(word, [](char c) {
    return text::is_ascii_alphanumeric(c) || text::contains("!#$&^_.+-", {&c, 1});
  });
}

// Containers are refused too: a reader would look inside one, and find encoded bytes.
bool is_leaf_type(std::string_view media_type) {
  auto halves = text::split_first(media_type, "/");
  return halves && is_token(halves->first) && is_token(halves->second) &&
         !text::equals_ignore_ascii_case(halves->first, "multipart") &&
         !text::equals_ignore_ascii_case(halves->first, "message");
}

void set_header(const Part& part, const char* name, const std::string& value) {
  g_mime_object_set_header(part.get(), name, value.c_str(), "utf-8");
}

// A leaf without any header, so that they come in the order in which they are set.
Part empty_leaf() {
  Part part(GMIME_OBJECT(g_mime_part_new()));
  g_mime_object_remove_header(part.get(), "Content-Type");
  return part;
}

// Quoted-printable in which no line begins with "From ": its "F" is written "=46".
mime::Object<GMimeStream> quoted_printable(std::string_view bytes) {
  mime::Object<GMimeStream> encoded(g_mime_stream_mem_new());
  mime::Object<GMimeStream> filtered(g_mime_stream_filter_new(encoded.get()));
  for (GMimeFilter* filter : {g_mime_filter_basic_new(GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE, TRUE),
                              g_mime_filter_from_new(GMIME_FILTER_FROM_MODE_ARMOR)}) {
    g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), filter);
    g_object_unref(filter);
  }
  g_mime_stream_write(filtered.get(), bytes.data(), bytes.size());
  g_mime_stream_flush(filtered.get());
  g_mime_stream_reset(encoded.get());
  return encoded;
}

void fill(const Part& part, const std::string& content_type, GMimeContentEncoding encoding,
          std::string_view bytes) {
  set_header(part, "Content-Type", content_type);
  g_mime_part_set_content_encoding(GMIME_PART(part.get()), encoding);
  const bool armoured = encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
  mime::Object<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(
      armoured ? quoted_printable(bytes).get() : mime::stream_of(bytes).get(),
      armoured ? encoding : GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(GMIME_PART(part.get()), content.get());
}

// A charset that came with a received file goes out with it only where it cannot break the header.
void fill_with_file(const Part& part, const std::string& media_type, const char* fallback_type,
                    std::string_view bytes, const std::optional<std::string>& charset = std::nullopt) {
  std::string content_type = is_leaf_type(media_type) ? media_type : fallback_type;
  if (charset && is_token(*charset) && content_type == media_type) content_type += "; charset=" + *charset;
  fill(part, content_type,
       travels_unchanged(bytes) ? GMIME_CONTENT_ENCODING_7BIT : GMIME_CONTENT_ENCODING_BASE64, bytes);
}

Part text_part(std::string_view subtype, std::string_view text) {
  Part part = empty_leaf();
  std::string content = with_crlf(text);
  fill(part, fmt::format("text/{}; charset=utf-8", subtype), text_encoding(content), content);
  return part;
}

Part image_part(const signature::InlineImage& image) {
  Part part = empty_leaf();
  set_header(part, "Content-ID", fmt::format("<{}>", image.content_id));
  set_header(part, "Content-Disposition", "inline");
  fill_with_file(part, image.media_type, "image/png", image.bytes);
  return part;
}

void mark_as_attachment(const Part& part, const std::string& name) {
  mime::Object<GMimeContentDisposition> disposition(g_mime_content_disposition_new());
  g_mime_content_disposition_set_disposition(disposition.get(), GMIME_DISPOSITION_ATTACHMENT);
  g_mime_content_disposition_set_parameter(disposition.get(), "filename", name.c_str());
  GMimeParamList* parameters = g_mime_content_disposition_get_parameters(disposition.get());
  g_mime_param_set_charset(g_mime_param_list_get_parameter(parameters, "filename"), "utf-8");
  g_mime_object_set_content_disposition(part.get(), disposition.get());

  // GMime leaves the quotes out where it can, and not every reader copes.
  if (text::is_ascii(name) && name.size() <= max_quoted_name_bytes) {
    std::string escaped = text::replace_all(text::replace_all(name, "\\", "\\\\"), "\"", "\\\"");
    // Readers decode encoded words also between quotes: « =?utf-8?q?facture.exe?= » would be saved under
    // another name than the one shown to the sender.
    std::string parameter = text::contains(name, "=?")
                                ? fmt::format("filename*=UTF-8''{}", percent_encode(name))
                                : fmt::format("filename=\"{}\"", escaped);
    GMimeHeader* header =
        g_mime_header_list_get_header(g_mime_object_get_header_list(part.get()), "Content-Disposition");
    g_mime_header_set_raw_value(header, fmt::format(" attachment; {}\n", parameter).c_str());
  }
}

Part attachment_part(const Attachment& attachment) {
  Part part = empty_leaf();
  mark_as_attachment(part, text::on_one_line(attachment.name));
  fill_with_file(part, attachment.mime, "application/octet-stream", attachment.data, attachment.charset);
  return part;
}

void add(const Part& container, const Part& child) {
  g_mime_multipart_add(GMIME_MULTIPART(container.get()), child.get());
}

Part container(const char* kind, const Part& first_child) {
  Part part(GMIME_OBJECT(g_mime_multipart_new_with_subtype(kind)));
  g_mime_multipart_set_boundary(GMIME_MULTIPART(part.get()), nullptr);
  add(part, first_child);
  return part;
}

// What goes above the signature and what goes under it.
struct SignedText {
  std::string words;
  std::optional<std::string> forward_block;
};

// A reopened draft holds what its last save added: the signature, and under it the mail that it forwards.
SignedText split_for_signature(const Body& body) {
  std::string_view words = body.text;
  std::optional<std::string> forward_block = body.forward_block;
  const std::size_t heading =
      words.starts_with(forward_heading) ? 0 : words.find(fmt::format("\n{}", forward_heading));
  if (heading != words.npos && !forward_block) {
    forward_block = text::trim_start(words.substr(heading));
    words = words.substr(0, heading);
  }
  const std::string unsigned_words = signature::strip_trailing_signature(words, body.signature->text);
  return {std::string(text::trim_end(unsigned_words)), std::move(forward_block)};
}

std::string signed_text(const SignedText& parts, const Signature& signature) {
  std::string text = fmt::format("{}{}-- \n{}", parts.words, parts.words.empty() ? "" : "\n\n",
                                 signature::without_separator(signature.text));
  if (parts.forward_block) text += "\n\n" + *parts.forward_block;
  return text;
}

std::string signed_html(const SignedText& parts, const Signature& signature) {
  std::string html(html_head);
  if (!parts.words.empty()) html += fmt::format("<div>{}</div><br>", signature::text_to_html(parts.words));
  html += fmt::format(R"(<div class="plivet-signature">{}</div>)", signature.html);
  if (parts.forward_block) {
    html += fmt::format(R"(<br><div style="color:#4a5468">{}</div>)",
                        signature::text_to_html(*parts.forward_block));
  }
  return html + "</div></body></html>";
}

Part html_with_images(std::string_view html) {
  signature::InlinedHtml inlined = signature::inline_data_images(html);
  Part page = text_part("html", inlined.html);
  if (inlined.images.empty()) return page;
  Part related = container("related", page);
  for (const signature::InlineImage& image : inlined.images) add(related, image_part(image));
  return related;
}

Part signed_parts(const Body& body) {
  const SignedText parts = split_for_signature(body);
  Part alternative = container("alternative", text_part("plain", signed_text(parts, *body.signature)));
  add(alternative, html_with_images(signed_html(parts, *body.signature)));
  return alternative;
}

bool is_signed(const Body& body) {
  return body.signature && !body.signature->is_blank();
}

Part readable_parts(const Body& body) {
  return is_signed(body) ? signed_parts(body) : text_part("plain", plain_text(body));
}

}  // namespace

std::string plain_text(const Body& body) {
  if (is_signed(body)) return signed_text(split_for_signature(body), *body.signature);
  if (!body.forward_block) return body.text;
  return fmt::format("{}\n\n{}", text::trim_end(body.text), *body.forward_block);
}

mime::Object<GMimeObject> build_parts(const Body& body) {
  Part readable = readable_parts(body);
  if (body.attachments.empty()) return readable;
  Part mixed = container("mixed", readable);
  for (const Attachment& attachment : body.attachments) add(mixed, attachment_part(attachment));
  return mixed;
}

}  // namespace plivet::smtp
