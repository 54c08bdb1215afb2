#include "mail/html/fragment.hpp"

#include <gumbo.h>

#include <algorithm>
#include <csetjmp>
#include <ctime>
#include <memory_resource>

#include "base/text.hpp"
#include "base/time.hpp"

namespace plivet::html {

namespace {

// Embedded pictures make honest mail large, so the budget grows with the text.
std::size_t memory_budget(std::size_t text_size) {
  return (std::size_t{128} << 20) + 6 * text_size;
}

Duration time_budget(std::size_t text_size) {
  return 1s + 200ms * (text_size >> 20);
}

// Processor time, so that a busy machine does not turn good mail into plain text.
std::chrono::nanoseconds thread_time() {
  timespec time{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

// Gumbo has no limits of its own and cannot be told that an allocation failed, so its allocator jumps out
// of it. Everything it made lies in the arena, which also spares the recursion of freeing a deep tree.
class BoundedParser {
 public:
  // Null once the budget is spent. The tree lives as long as the parser and the text.
  const GumboNode* parse(std::string_view html) {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = allocate;
    options.deallocator = [](void*, void*) {};
    options.userdata = this;
    options.max_errors = 0;
    options.fragment_context = GUMBO_TAG_DIV;
    max_allocated_ = memory_budget(html.size());
    end_ = thread_time() + time_budget(html.size());
    if (setjmp(give_up_) != 0) return nullptr;
    return gumbo_parse_with_options(&options, html.data(), html.size())->root;
  }

 private:
  static void* allocate(void* parser, std::size_t size) {
    auto& self = *static_cast<BoundedParser*>(parser);
    if (!self.can_afford(size)) std::longjmp(self.give_up_, 1);
    return self.arena_.allocate(std::max<std::size_t>(size, 1), alignof(void*));
  }

  bool can_afford(std::size_t size) {
    constexpr std::size_t bytes_between_time_checks = 4096;
    const std::size_t before = std::exchange(allocated_, allocated_ + size);
    if (allocated_ > max_allocated_) return false;
    const bool due = allocated_ / bytes_between_time_checks != before / bytes_between_time_checks;
    return !due || thread_time() < end_;
  }

  std::pmr::monotonic_buffer_resource arena_;
  std::size_t allocated_ = 0;
  std::size_t max_allocated_ = 0;
  std::chrono::nanoseconds end_{};
  std::jmp_buf give_up_;
};

// For each character of a text Gumbo may search all the open elements, and it allocates nothing meanwhile:
// the allocator would notice too late.
bool has_long_text_after_many_tags(std::string_view html) {
  constexpr uint64_t max_steps = 2'000'000'000;
  uint64_t tags = 0;
  for (Scanner scanner(html); auto token = scanner.next();) {
    if (token->kind == Token::Kind::open) ++tags;
    if (token->kind == Token::Kind::text && tags * token->source.size() > max_steps) return true;
  }
  return false;
}

// These elements switch Gumbo to modes in which malformed markup fails its assertions, which ends the
// process. A private-use character after the name makes them ordinary undefined elements.
constexpr std::string_view hazardous_elements[] = {"svg",    "math",    "template",
                                                   "select", "isindex", "frameset"};
constexpr std::string_view disguise = "\U000F8FF0";

std::string disguise_hazards(std::string_view html) {
  std::string safe;
  safe.reserve(html.size());
  while (auto halves = text::split_first(html, "<")) {
    safe.append(halves->first).append("<");
    html = halves->second;
    const std::size_t name_start = html.starts_with('/') ? 1 : 0;
    for (std::string_view name : hazardous_elements) {
      if (!text::starts_with_ignore_ascii_case(html.substr(name_start), name)) continue;
      safe.append(html.substr(0, name_start + name.size())).append(disguise);
      html.remove_prefix(name_start + name.size());
      break;
    }
  }
  return safe.append(html);
}

// The disguise also lands in what only looked like a tag, such as an SVG picture in an attribute.
const char* without_disguise(const char* parsed) {
  if (!text::contains(parsed, disguise)) return parsed;
  const std::string plain = text::replace_all(parsed, disguise, "");
  std::copy_n(plain.c_str(), plain.size() + 1, const_cast<char*>(parsed));
  return parsed;
}

template <class T>
std::span<T* const> items(const GumboVector& vector) {
  return {reinterpret_cast<T* const*>(vector.data), vector.length};
}

std::string_view name_of(const GumboNode& node) {
  const GumboElement& element = node.v.element;
  if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
  const std::string_view tag(element.original_tag.data, element.original_tag.length);
  return text::starts_with_ignore_ascii_case(tag, std::string("<template").append(disguise)) ? "template"
                                                                                             : "";
}

// Answers whether the node is an element whose content is wanted.
bool start(const GumboNode& node, FragmentVisitor& visitor) {
  if (node.type == GUMBO_NODE_TEXT || node.type == GUMBO_NODE_WHITESPACE) {
    visitor.text(without_disguise(node.v.text.text), name_of(*node.parent));
  }
  if (node.type != GUMBO_NODE_ELEMENT || node.v.element.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
  std::vector<Attribute> attributes;
  for (const GumboAttribute* attribute : items<GumboAttribute>(node.v.element.attributes)) {
    attributes.push_back({attribute->name, without_disguise(attribute->value)});
  }
  return visitor.start_element(name_of(node), attributes);
}

// Without recursion: the tree can be deeper than the stack.
void walk(const GumboNode& root, FragmentVisitor& visitor) {
  struct Level {
    const GumboNode* element;
    std::size_t next_child = 0;
  };
  std::vector<Level> path{{&root}};
  while (!path.empty()) {
    Level& level = path.back();
    const auto children = items<GumboNode>(level.element->v.element.children);
    if (level.next_child < children.size()) {
      const GumboNode* child = children[level.next_child++];
      if (start(*child, visitor)) path.push_back({child});
    } else {
      if (level.element != &root) visitor.end_element(name_of(*level.element));
      path.pop_back();
    }
  }
}

}  // namespace

bool visit_fragment(std::string_view html, FragmentVisitor& visitor) {
  if (has_long_text_after_many_tags(html)) return false;
  const std::string safe = disguise_hazards(html);
  BoundedParser parser;
  const GumboNode* root = parser.parse(safe);
  if (root) walk(*root, visitor);
  return root != nullptr;
}

}  // namespace plivet::html
