#include "app/agents/toml_entry.hpp"

#include "base/json.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::agents {
namespace {

constexpr std::string_view section_header = "[mcp_servers.plivet]";
constexpr std::string_view block_header = "[[mcp_servers]]";

// An editor may open the file with a byte-order mark. It belongs to no line, so it is set aside while the
// lines are read and put back in front of the text written.
std::string_view mark_of(std::string_view toml) {
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  return toml.starts_with(byte_order_mark) ? byte_order_mark : "";
}

// The line without its comment, nor any blank outside quotes.
std::string significant(std::string_view line) {
  std::string kept;
  char quote = 0;
  bool escaped = false;
  for (char c : line) {
    if (!quote && c == '#') break;
    if (quote || (c != ' ' && c != '\t')) kept += c;
    if (!quote && (c == '"' || c == '\'')) {
      quote = c;
    } else if (c == quote && !escaped) {
      quote = 0;
    }
    escaped = quote == '"' && c == '\\' && !escaped;
  }
  return kept;
}

// One spelling of the line, whether or not it quotes the names that are looked for.
std::string canonical(std::string_view line) {
  std::string spelling = significant(line);
  for (std::string_view name : {"mcp_servers", "plivet"}) {
    for (char quote : {'"', '\''})
      spelling = text::replace_all(spelling, fmt::format("{0}{1}{0}", quote, name), name);
  }
  return spelling;
}

// Follows the values that run over several lines, multi-line strings and arrays, so that none of their lines
// is taken for a header or a key: a user's text may well hold a line that reads like our table.
class ValueTracker {
 public:
  // Whether the line begins outside every value. Reads what it leaves open, unless it is a header.
  bool begins_outside(std::string_view line) {
    const bool outside = open_ == Open::nothing && depth_ == 0;
    if (!outside || !text::trim(line).starts_with('[')) read(line);
    return outside;
  }

  // Whether the lines read so far leave a multi-line string or an array open.
  bool is_inside() const { return open_ != Open::nothing || depth_ > 0; }

 private:
  enum class Open { nothing, string, multi_line_string };

  void read(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (open_ == Open::nothing) {
        if (c == '#') break;
        if (c == '"' || c == '\'') {
          quote_ = c;
          open_ = line.substr(i, 3) == std::string(3, c) ? Open::multi_line_string : Open::string;
          if (open_ == Open::multi_line_string) i += 2;
        } else if (c == '[' || c == '{') {
          ++depth_;
        } else if ((c == ']' || c == '}') && depth_ > 0) {
          --depth_;
        }
      } else if (quote_ == '"' && c == '\\') {
        ++i;
      } else if (c == quote_ && open_ == Open::string) {
        open_ = Open::nothing;
      } else if (c == quote_ && line.substr(i, 3) == std::string(3, c)) {
        // The closing quotes may follow one or two of the text's own.
        const std::size_t run = std::min(line.find_first_not_of(c, i), line.size()) - i;
        i += std::min<std::size_t>(run, 5) - 1;
        open_ = Open::nothing;
      }
    }
    if (open_ == Open::string) open_ = Open::nothing;
  }

  Open open_ = Open::nothing;
  char quote_ = 0;
  int depth_ = 0;
};

struct Line {
  std::string_view text;
  bool continues_value = false;
};

struct Section {
  std::string header;  // canonical; empty for the lines before the first
  std::vector<Line> lines;
  bool is_ours = false;

  bool is_under(std::string_view table) const {
    return text::trim_start_chars(header, U"[").starts_with(fmt::format("{}.", table));
  }
  // The lines that start a key, a comment or a blank.
  std::vector<std::string_view> statements() const {
    std::vector<std::string_view> found;
    for (const Line& line : lines) {
      if (!line.continues_value) found.push_back(line.text);
    }
    return found;
  }
  bool defines(std::string_view key) const {
    return std::ranges::any_of(mapped(statements(), canonical), [&](std::string_view spelling) {
      return spelling.starts_with(key) && spelling.find_first_of("=.") == key.size();
    });
  }
};

std::vector<Section> toml_sections(Kind kind, std::string_view toml) {
  std::vector<Section> sections(1);
  ValueTracker values;
  for (std::string_view line : text::lines(toml.substr(mark_of(toml).size()))) {
    const bool outside = values.begins_outside(line);
    if (outside && text::trim(line).starts_with('[')) sections.push_back({canonical(line)});
    sections.back().lines.push_back({line, !outside});
  }

  // A sub-table belongs to the block that came last.
  bool in_our_block = false;
  for (Section& section : sections) {
    if (kind == Kind::toml_section) {
      section.is_ours = section.header == section_header || section.is_under("mcp_servers.plivet");
    } else if (section.header == block_header) {
      section.is_ours = in_our_block = contains(mapped(section.statements(), canonical), "name=plivet");
    } else {
      section.is_ours = in_our_block && section.is_under("mcp_servers");
    }
  }
  return sections;
}

std::string text_of_others(const std::vector<Section>& sections) {
  std::vector<std::string_view> kept;
  for (const Section& section : sections) {
    if (!section.is_ours) append(kept, mapped(section.lines, &Line::text));
  }
  return std::string(text::trim_end(text::join(kept, "\n")));
}

// TOML's escapes are JSON's, as far as a path needs them, but TOML also wants DEL escaped, which JSON leaves.
std::string toml_string(std::string_view value) {
  if (text::contains(value, "'") || text::has_control(value))
    return text::replace_all(json::write(value), "\x7f", "\\u007f");
  return fmt::format("'{}'", value);
}

std::string read_toml_string(std::string_view written) {
  if (written.starts_with('\'')) return std::string(text::trim_chars(written, U"'"));
  return json::try_read<std::string>(written).value_or("");
}

}  // namespace

bool ends_inside_value(std::string_view toml) {
  ValueTracker values;
  for (std::string_view line : text::lines(toml)) values.begins_outside(line);
  return values.is_inside();
}

std::string toml_entry(Kind kind, std::string_view command) {
  const std::string head = kind == Kind::toml_section
                               ? std::string(section_header)
                               : fmt::format("{}\nname = \"plivet\"\ntransport = \"stdio\"", block_header);
  return fmt::format("{}\ncommand = {}\nargs = [\"--mcp\"]", head, toml_string(command));
}

std::string toml_without_entry(Kind kind, std::string_view toml) {
  return std::string(mark_of(toml)) + text_of_others(toml_sections(kind, toml));
}

std::optional<std::string> toml_with_entry(Kind kind, std::string_view toml, std::string_view command) {
  std::vector<Section> sections = toml_sections(kind, toml);
  // How an agent writes that it has no server yet.
  std::erase_if(sections.front().lines, [](const Line& line) {
    return !line.continues_value && canonical(line.text) == "mcp_servers=[]";
  });
  const Section* servers = find_by(sections, &Section::header, "[mcp_servers]");
  if (sections.front().defines("mcp_servers") || (servers && servers->defines("plivet"))) return std::nullopt;

  const std::string others = text_of_others(sections);
  return fmt::format("{}{}{}{}\n", mark_of(toml), others, others.empty() ? "" : "\n\n",
                     toml_entry(kind, command));
}

std::optional<std::string> toml_entry_command(Kind kind, std::string_view toml) {
  const std::vector<Section> sections = toml_sections(kind, toml);
  const Section* entry = find_by(sections, &Section::is_ours, true);
  if (!entry) return std::nullopt;
  for (const std::string& line : mapped(entry->statements(), significant)) {
    if (auto written = text::strip_prefix(line, "command=")) return read_toml_string(*written);
  }
  return "";
}

}  // namespace plivet::agents
