#include "mail/content/content.hpp"

#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/html/scanner.hpp"

namespace plivet::content {

namespace {

constexpr std::string_view runnable_extensions =
    "exe msi msp bat cmd com scr pif ps1 psm1 vbs vbe js jse wsf wsh wsc hta lnk url jar reg cpl msc chm scf "
    "application appref-ms settingcontent-ms library-ms iso img vhd vhdx xll appx msix";

std::vector<CidReference> references_in(std::string_view piece) {
  constexpr std::string_view scheme = "cid:";
  const std::string lowered = text::ascii_lower(piece);
  std::vector<CidReference> references;
  for (std::size_t start = lowered.find(scheme); start != lowered.npos;) {
    const std::size_t end = std::min(piece.find_first_of(" \"')>", start), piece.size());
    const std::string_view address = piece.substr(start, end - start);
    references.push_back({address, normalize_content_id(address.substr(scheme.size()))});
    start = lowered.find(scheme, end);
  }
  return references;
}

}  // namespace

bool is_dangerous_attachment(std::string_view file_name) {
  // Windows ignores the dots and spaces that end a name.
  auto halves = text::split_last(text::trim_end_chars(text::trim(file_name), U". "), ".");
  return halves && contains(text::tokens(runnable_extensions), text::ascii_lower(text::trim(halves->second)));
}

std::string part_mime_type(const mime::Part& part) {
  return part.declared_type().value_or("text/plain");
}

std::string normalize_content_id(std::string_view content_id) {
  return text::lower(text::trim_end_chars(text::trim_start_chars(text::trim(content_id), U"<"), U">"));
}

std::vector<CidReference> find_cid_references(std::string_view html) {
  std::vector<CidReference> references;
  // Text that mentions a cid: address, as quoted replies do, shows no picture and must read as it was
  // written.
  for (html::Scanner scanner(html, html::Scanner::Textual::as_text); auto token = scanner.next();) {
    if (token->kind == html::Token::Kind::open) {
      for (const html::Attribute& attribute : token->attributes()) {
        append(references, references_in(attribute.value));
      }
    } else if (token->kind == html::Token::Kind::raw_text && token->name == "style") {
      append(references, references_in(token->source));
    }
  }
  return references;
}

void CidReferences::add_from(std::string_view html) {
  for (CidReference& reference : find_cid_references(html)) {
    if (!reference.key.empty()) keys_.insert(std::move(reference.key));
  }
}

bool CidReferences::includes(std::string_view content_id) const {
  return keys_.contains(normalize_content_id(content_id));
}

}  // namespace plivet::content
