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

struct Section {
  std::string header;  // canonical; empty for the lines before the first
  std::vector<std::string_view> lines;
  bool is_ours = false;

  bool is_under(std::string_view table) const {
    return text::trim_start_chars(header, U"[").starts_with(fmt::format("{}.", table));
  }
  bool defines(std::string_view key) const {
    return std::ranges::any_of(lines, [&](std::string_view line) {
      const std::string spelling = canonical(line);
      return spelling.starts_with(key) && spelling.find_first_of("=.") == key.size();
    });
  }
};

std::vector<Section> toml_sections(Kind kind, std::string_view toml) {
  std::vector<Section> sections(1);
  for (std::string_view line : text::lines(toml.substr(mark_of(toml).size()))) {
    if (text::trim(line).starts_with('[')) sections.push_back({canonical(line)});
    sections.back().lines.push_back(line);
  }

  // A sub-table belongs to the block that came last.
  bool in_our_block = false;
  for (Section& section : sections) {
    if (kind == Kind::toml_section) {
      section.is_ours = section.header == section_header || section.is_under("mcp_servers.plivet");
    } else if (section.header == block_header) {
      section.is_ours = in_our_block = contains(mapped(section.lines, canonical), "name=plivet");
    } else {
      section.is_ours = in_our_block && section.is_under("mcp_servers");
    }
  }
  return sections;
}

std::string text_of_others(const std::vector<Section>& sections) {
  std::vector<std::string_view> kept;
  for (const Section& section : sections) {
    if (!section.is_ours) append(kept, section.lines);
  }
  return std::string(text::trim_end(text::join(kept, "\n")));
}

// TOML's escapes are JSON's, as far as a path needs them.
std::string toml_string(std::string_view value) {
  if (text::contains(value, "'") || text::has_control(value)) return json::write(value);
  return fmt::format("'{}'", value);
}

std::string read_toml_string(std::string_view written) {
  if (written.starts_with('\'')) return std::string(text::trim_chars(written, U"'"));
  return json::try_read<std::string>(written).value_or("");
}

}  // namespace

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
  std::erase_if(sections.front().lines,
                [](std::string_view line) { return canonical(line) == "mcp_servers=[]"; });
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
  for (const std::string& line : mapped(entry->lines, significant)) {
    if (auto written = text::strip_prefix(line, "command=")) return read_toml_string(*written);
  }
  return "";
}

}  // namespace plivet::agents
