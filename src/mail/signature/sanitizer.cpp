#include "mail/signature/sanitizer.hpp"

#include <algorithm>

#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/html/fragment.hpp"
#include "mail/html/plain_text.hpp"

namespace plivet::signature {

namespace {

// Each list is words between spaces.
constexpr std::string_view allowed_tags =
    " a abbr acronym area article aside b bdi bdo big blockquote br caption center cite code col colgroup"
    " data dd del details dfn div dl dt em figcaption figure font footer h1 h2 h3 h4 h5 h6 header hgroup hr"
    " i img ins kbd li map mark nav ol p pre q rp rt rtc ruby s samp small span strike strong style sub"
    " summary sup table tbody td th thead time tr tt u ul var wbr ";
constexpr std::string_view void_tags = " area br col hr img wbr ";
constexpr std::string_view tags_removed_with_content = " script template title ";

constexpr std::string_view common_attributes =
    " align background bgcolor border cellpadding cellspacing class color dir face height lang role size"
    " style title valign width ";
constexpr std::string_view address_attributes = " background cite href src ";

struct TagAttributes {
  std::string_view tag;
  std::string_view attributes;
};
constexpr TagAttributes tag_attributes[] = {
    {"a", " href hreflang target "},
    {"blockquote", " cite "},
    {"col", " char charoff span "},
    {"colgroup", " char charoff span "},
    {"del", " cite datetime "},
    {"img", " alt src "},
    {"ins", " cite datetime "},
    {"ol", " start "},
    {"q", " cite "},
    {"table", " char charoff summary "},
    {"tbody", " char charoff "},
    {"td", " char charoff colspan headers rowspan "},
    {"th", " char charoff colspan headers rowspan scope "},
    {"thead", " char charoff "},
    {"tr", " char charoff "},
};

constexpr std::string_view allowed_schemes =
    " bitcoin cid data ftp ftps geo http https im irc ircs magnet mailto mms mx news nntp openpgp4fpr sip sms"
    " smsto ssh tel url webcal wtai xmpp ";
constexpr std::string_view schemes_needing_a_host = " ftp http https ";

// No name that the parser delivers holds a space.
bool lists(std::string_view list, std::string_view word) {
  return text::contains(list, std::string(" ").append(word).append(" "));
}

// The address as a browser reads it: without controls and spaces at either end, and blind to tabs and line
// breaks. What reads addresses after us then finds them as they are used.
std::string effective_address(std::string_view value) {
  auto is_visible = [](unsigned char c) { return c > ' '; };
  const auto last = std::ranges::find_if(value.rbegin(), value.rend(), is_visible).base();
  std::string address(std::find_if(value.begin(), last, is_visible), last);
  std::erase_if(address, [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
  return address;
}

bool is_scheme(std::string_view word) {
  return !word.empty() && text::is_ascii_letter(word.front()) && std::ranges::all_of(word, [](char c) {
    return text::is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.';
  });
}

bool starts_with_host(std::string_view after_scheme) {
  const std::string_view rest = text::trim_chars(after_scheme, U"/\\ ");
  const std::string_view authority = rest.substr(0, rest.find_first_of("/\\?#"));
  const std::string_view host = authority.substr(authority.rfind('@') + 1);
  return !host.empty() && host.front() != ':' && host.find_first_of(" <>^|") == host.npos;
}

bool is_allowed_address(std::string_view tag, std::string_view address) {
  const auto halves = text::split_first(address, ":");
  if (!halves || !is_scheme(halves->first)) return true;
  const std::string scheme = text::ascii_lower(halves->first);
  // A link to a data: address would open a page of the sender's making.
  if (scheme == "data" && tag == "a") return false;
  if (lists(schemes_needing_a_host, scheme)) return starts_with_host(halves->second);
  return lists(allowed_schemes, scheme);
}

bool is_picture(std::string_view tag, std::string_view attribute) {
  return attribute == "background" || (tag == "img" && attribute == "src");
}

// CSS loads from the web through url(), @import and the bare strings of image-set(). An escape could spell
// any of these out of sight, and the styles that a signature needs have none.
bool css_loads_from_web(std::string_view css) {
  const std::string lower = text::ascii_lower(css);
  if (text::contains_any(lower, {"\\", "@import"})) return true;
  auto names_remote_address = [](std::string_view address) {
    return is_remote_address(effective_address(text::trim_chars(address, U" \t\n\r\f'\"")));
  };
  for (std::size_t index = 0; index < lower.size(); ++index) {
    std::size_t start = index + 1;
    std::size_t end = lower.npos;
    if (lower.compare(index, 4, "url(") == 0) {
      start = index + 4;
      end = lower.find(')', start);
    } else if (lower[index] == '"' || lower[index] == '\'') {
      end = lower.find(lower[index], start);
    } else {
      continue;
    }
    if (names_remote_address(std::string_view(lower).substr(start, end - start))) return true;
    if (end == lower.npos) return false;
    index = end;
  }
  return false;
}

bool is_listed(std::string_view tag, std::string_view attribute) {
  const TagAttributes* own = find_by(tag_attributes, &TagAttributes::tag, tag);
  return lists(common_attributes, attribute) || (own && lists(own->attributes, attribute));
}

class CleanWriter : public html::FragmentVisitor {
 public:
  explicit CleanWriter(RemotePictures remote_pictures) : remote_pictures_(remote_pictures) {}

  bool start_element(std::string_view name, std::span<const html::Attribute> attributes) override {
    if (lists(tags_removed_with_content, name)) return false;
    if (!lists(allowed_tags, name)) return true;
    if (name == "img" && std::ranges::any_of(attributes, [&](const html::Attribute& attribute) {
          return attribute.name == "src" &&
                 is_dropped(name, attribute.name, effective_address(attribute.value));
        })) {
      return false;
    }
    html_.append("<").append(name);
    for (const html::Attribute& attribute : attributes) {
      if (is_listed(name, attribute.name)) write_allowed(name, attribute);
    }
    if (name == "a") write_attribute({"rel", "noopener noreferrer"});
    html_ += '>';
    return !lists(void_tags, name);
  }

  void end_element(std::string_view name) override {
    if (lists(allowed_tags, name)) html_.append("</").append(name).append(">");
  }

  void text(std::string_view content, std::string_view parent_name) override {
    if (parent_name == "style") {
      if (drops_remote_pictures() && css_loads_from_web(content)) return;
      // The same to CSS, and it cannot end the element.
      html_ += text::replace_all(content, "</", "<\\/");
    } else {
      write_escaped(content, "\"");
    }
  }

  std::string take() { return std::move(html_); }

 private:
  void write_allowed(std::string_view tag, const html::Attribute& attribute) {
    if (attribute.name == "style" && drops_remote_pictures() && css_loads_from_web(attribute.value)) return;
    if (!lists(address_attributes, attribute.name)) return write_attribute(attribute);
    const std::string address = effective_address(attribute.value);
    if (is_allowed_address(tag, address) && !is_dropped(tag, attribute.name, address)) {
      write_attribute({attribute.name, address});
    }
  }

  bool drops_remote_pictures() const { return remote_pictures_ == RemotePictures::dropped; }

  bool is_dropped(std::string_view tag, std::string_view attribute, std::string_view address) const {
    return drops_remote_pictures() && is_picture(tag, attribute) && is_remote_address(address);
  }

  void write_attribute(const html::Attribute& attribute) {
    html_.append(" ").append(attribute.name).append("=\"");
    write_escaped(attribute.value, "&quot;");
    html_ += '"';
  }

  void write_escaped(std::string_view content, std::string_view quote) {
    for (char c : text::replace_all(text::replace_all(content, "&", "&amp;"), "\u00A0", "&nbsp;")) {
      if (c == '<') {
        html_ += "&lt;";
      } else if (c == '>') {
        html_ += "&gt;";
      } else if (c == '"') {
        html_ += quote;
      } else {
        html_ += c;
      }
    }
  }

  RemotePictures remote_pictures_;
  std::string html_;
};

}  // namespace

// Before the query a page reads a backslash as a slash, and after an http scheme it needs no slashes.
std::optional<std::string> web_address(std::string_view address) {
  std::string loaded(address);
  std::replace(loaded.begin(), loaded.begin() + std::min(loaded.find_first_of("?#"), loaded.size()), '\\',
               '/');
  if (loaded.starts_with("//")) return "https:" + loaded;
  for (std::string_view scheme : {"http:", "https:"}) {
    if (text::starts_with_ignore_ascii_case(loaded, scheme)) {
      return loaded.substr(0, scheme.size()) + "//" +
             std::string(text::trim_start_chars(std::string_view(loaded).substr(scheme.size()), U"/"));
    }
  }
  return std::nullopt;
}

bool is_remote_address(std::string_view address) {
  return web_address(address).has_value();
}

std::string sanitize_html(std::string_view html, RemotePictures remote_pictures) {
  CleanWriter writer(remote_pictures);
  if (html::visit_fragment(html, writer)) return writer.take();
  return text::replace_all(text::escape_html(html::tidy_lines(html::to_plain_text(html))), "\n", "<br>\n");
}

}  // namespace plivet::signature
