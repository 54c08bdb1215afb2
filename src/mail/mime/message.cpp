#include "mail/mime/message.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "mail/mime/gmime.hpp"

namespace plivet::mime {

namespace {

bool is_multipart(GMimeObject* object, const char* subtype) {
  return g_mime_content_type_is_type(g_mime_object_get_content_type(object), "multipart", subtype);
}

bool is_container(GMimeObject* object) {
  return GMIME_IS_MULTIPART(object) && g_mime_multipart_get_count(GMIME_MULTIPART(object)) > 0;
}

// A mail copied from an mbox file may still begin with its separator line.
std::string_view without_mbox_separator(std::string_view raw) {
  if (!raw.starts_with("From ") || raw.starts_with("From :")) return raw;
  auto halves = text::split_first(raw, "\n");
  return halves ? halves->second : "";
}

std::vector<Header> headers_of(GMimeObject* object) {
  std::vector<Header> headers(g_mime_header_list_get_count(object->headers));
  for (int index = 0; Header & header : headers) {
    GMimeHeader* parsed = g_mime_header_list_get_header_at(object->headers, index++);
    const char* raw_value = g_mime_header_get_raw_value(parsed);
    header = {.name = g_mime_header_get_name(parsed), .raw_value = raw_value ? raw_value : ""};
  }
  return headers;
}

}  // namespace

// Sorts the leaves into the two bodies and the attachments, after RFC 8621, section 4.1.4.
class PartSorter {
 public:
  explicit PartSorter(Message& message) : message_(message) {}

  void sort(GMimeObject* root) {
    Branch branch;
    visit(root, {.first = true}, branch);
  }

  // Where a message is cut short, the last leaf holds its end; every leaf before it came whole.
  void mark_last_part_cut() {
    if (message_.parts_.empty()) return;
    const GMimeObject* last = message_.parts_.back().object_;
    for (std::vector<Part>* list :
         {&message_.parts_, &message_.text_body_, &message_.html_body_, &message_.attachments_}) {
      for (Part& part : *list) part.cut_ |= part.object_ == last;
    }
  }

 private:
  // A part's place in its parent.
  struct Place {
    bool first = false;
    bool alternative = false;
    bool related = false;
    bool digest = false;
  };

  // Inside an alternative, the first text of a branch decides which body the rest of it goes to.
  struct Branch {
    bool in_alternative = false;
    bool feeds_text = true;
    bool feeds_html = true;
  };

  void visit(GMimeObject* object, Place place, Branch& branch) {
    if (is_container(object)) return visit_children(object, branch);
    const Part part(object, place.related, place.digest);
    message_.parts_.push_back(part);

    const bool in_body = belongs_to_body(part, place);
    if (!in_body || !part.has_text()) message_.attachments_.push_back(part);
    if (!in_body) return;

    Branch own = branch;
    Branch& narrowed = place.alternative ? own : branch;
    if (branch.in_alternative && part.kind() == Part::Kind::text && narrowed.feeds_text)
      narrowed.feeds_html = false;
    if (branch.in_alternative && part.kind() == Part::Kind::html && narrowed.feeds_html)
      narrowed.feeds_text = false;
    if (narrowed.feeds_text) message_.text_body_.push_back(part);
    if (narrowed.feeds_html) message_.html_body_.push_back(part);
  }

  void visit_children(GMimeObject* object, Branch branch) {
    Place place{.alternative = is_multipart(object, "alternative"),
                .related = is_multipart(object, "related"),
                .digest = is_multipart(object, "digest")};
    branch.in_alternative |= place.alternative;
    const std::size_t text_start = message_.text_body_.size();
    const std::size_t html_start = message_.html_body_.size();

    GMimeMultipart* multipart = GMIME_MULTIPART(object);
    for (int index = 0; index < g_mime_multipart_get_count(multipart); ++index) {
      place.first = index == 0;
      visit(g_mime_multipart_get_part(multipart, index), place, branch);
    }
    if (place.alternative && branch.feeds_text && branch.feeds_html) {
      drop_if_blank(message_.text_body_, text_start);
      stand_in(message_.text_body_, text_start, message_.html_body_, html_start);
      stand_in(message_.html_body_, html_start, message_.text_body_, text_start);
    }
  }

  static bool belongs_to_body(const Part& part, Place place) {
    if (part.marked_as_attachment()) return false;
    if (part.kind() == Part::Kind::media) return !place.alternative && (place.first || !place.related);
    return part.has_text() && (place.first || (!place.related && !part.file_name()));
  }

  // Some programs send an empty text beside the HTML that holds the mail: such a text alternative counts as
  // missing.
  static void drop_if_blank(std::vector<Part>& body, std::size_t start) {
    const auto given = body.begin() + static_cast<std::ptrdiff_t>(start);
    if (std::all_of(given, body.end(), [](const Part& part) {
          return part.kind() == Part::Kind::text && text::is_blank(part.text());
        })) {
      body.erase(given, body.end());
    }
  }

  // A body that an alternative gave nothing takes what it gave the other.
  static void stand_in(std::vector<Part>& body, std::size_t start, const std::vector<Part>& other,
                       std::size_t other_start) {
    if (body.size() > start) return;
    body.insert(body.end(), other.begin() + static_cast<std::ptrdiff_t>(other_start), other.end());
  }

  Message& message_;
};

std::optional<Message> Message::parse(std::string_view raw, bool cut) {
  initialise_gmime();
  Object<GMimeStream> stream = stream_of(without_mbox_separator(raw));
  Object<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  // Read as a part, a mail keeps all its headers in one ordered list, and none is interpreted until asked.
  GMimeObject* root = g_mime_parser_construct_part(parser.get(), nullptr);
  if (!root) return std::nullopt;

  Message message;
  message.root_.reset(root, g_object_unref);
  message.headers_ = headers_of(root);
  if (message.headers_.empty()) return std::nullopt;
  PartSorter sorter(message);
  sorter.sort(root);
  if (cut) sorter.mark_last_part_cut();
  return message;
}

const Header* Message::last_header(std::string_view name) const {
  for (auto header = headers_.rbegin(); header != headers_.rend(); ++header) {
    if (header->is(name)) return &*header;
  }
  return nullptr;
}

bool Message::is_multipart_mixed() const {
  return is_multipart(root_.get(), "mixed");
}

}  // namespace plivet::mime
