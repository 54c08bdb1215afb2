#include "mail/html/fragment.hpp"

#include <gumbo.h>

#include <algorithm>
#include <csetjmp>
#include <ctime>
#include <deque>
#include <memory_resource>

#include "base/text.hpp"
#include "base/time.hpp"
#include "mail/html/tamed_markup.hpp"

namespace plivet::html {

namespace {

constexpr std::size_t memory_budget = std::size_t{192} << 20;
constexpr Duration time_budget = 1500ms;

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
    allocated_ += size;
    // The wall clock is much cheaper to read, and is never behind.
    return allocated_ <= memory_budget &&
           (std::chrono::steady_clock::now() < earliest_end_ || thread_time() < end_);
  }

  std::pmr::monotonic_buffer_resource arena_;
  std::size_t allocated_ = 0;
  std::chrono::steady_clock::time_point earliest_end_ = std::chrono::steady_clock::now() + time_budget;
  std::chrono::nanoseconds end_ = thread_time() + time_budget;
  std::jmp_buf give_up_;
};

// For each character of a text Gumbo may search all the open elements, and it allocates nothing until the
// next start tag: the allocator would notice too late.
bool has_long_text_after_many_tags(std::string_view html) {
  constexpr uint64_t max_steps = 2'000'000'000;
  uint64_t tags = 0;
  uint64_t steps = 0;
  for (std::size_t index = 1; index < html.size() && steps <= max_steps; ++index) {
    const bool starts_tag = html[index - 1] == '<' && text::is_ascii_letter(html[index]);
    tags += starts_tag ? 1 : 0;
    steps = starts_tag ? 0 : steps + tags;
  }
  return steps > max_steps;
}

template <class T>
std::span<T* const> items(const GumboVector& vector) {
  return {reinterpret_cast<T* const*>(vector.data), vector.length};
}

std::string_view name_of(const GumboNode& node) {
  const GumboElement& element = node.v.element;
  if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
  return TamedMarkup::opens_template({element.original_tag.data, element.original_tag.length}) ? "template"
                                                                                               : "";
}

// Answers whether the node is an element whose content is wanted.
bool start(const GumboNode& node, TamedMarkup& markup, FragmentVisitor& visitor) {
  if (node.type == GUMBO_NODE_TEXT || node.type == GUMBO_NODE_WHITESPACE) {
    visitor.text(markup.restore(node.v.text.text), name_of(*node.parent));
  }
  if (node.type != GUMBO_NODE_ELEMENT || node.v.element.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
  std::deque<std::string> values;
  std::vector<Attribute> attributes;
  for (const GumboAttribute* attribute : items<GumboAttribute>(node.v.element.attributes)) {
    attributes.push_back({attribute->name, values.emplace_back(markup.restore(attribute->value))});
  }
  return visitor.start_element(name_of(node), attributes);
}

// Without recursion: the tree can be deeper than the stack.
void walk(const GumboNode& root, TamedMarkup& markup, FragmentVisitor& visitor) {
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
      if (start(*child, markup, visitor)) path.push_back({child});
    } else {
      if (level.element != &root) visitor.end_element(name_of(*level.element));
      path.pop_back();
    }
  }
}

}  // namespace

bool visit_fragment(std::string_view html, FragmentVisitor& visitor) {
  TamedMarkup markup(html);
  if (has_long_text_after_many_tags(markup.text())) return false;
  BoundedParser parser;
  const GumboNode* root = parser.parse(markup.text());
  if (root) walk(*root, markup, visitor);
  return root != nullptr;
}

}  // namespace plivet::html
