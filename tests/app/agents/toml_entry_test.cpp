#include "app/agents/toml_entry.hpp"

#include "support/expect.hpp"

namespace plivet::test {
namespace {

using agents::Kind;

TEST(TomlEntry, RemovesOursAndNothingElse) {
  const struct {
    Kind kind;
    const char* before;
    const char* after;
  } cases[] = {
      {Kind::toml_section, "# mine\r\na = 1\r\n[mcp_servers.plivet]\r\ncommand = 'x'\r\n\r\n",
       "# mine\na = 1"},
      {Kind::toml_section, " [ mcp_servers.\"plivet\" ] # mail\nx = 1\n[b]\n[mcp_servers.plivet.env]\ny = 2",
       "[b]"},
      {Kind::toml_section, "[mcp_servers.plivetx]\n[mcp_servers.'plivet.x']\nx = 1",
       "[mcp_servers.plivetx]\n[mcp_servers.'plivet.x']\nx = 1"},
      {Kind::toml_named_block,
       "[[mcp_servers]] # mail\nname\t= 'plivet' # ours\n[mcp_servers.env]\nA = "
       "1\n[b]\n[[mcp_servers.more]]\n"
       "[[mcp_servers]]\nname = \"plivet#2\"\n[mcp_servers.env]\nB = 2\n",
       "[b]\n[[mcp_servers]]\nname = \"plivet#2\"\n[mcp_servers.env]\nB = 2"},
      {Kind::toml_named_block, "[[providers]]\nname = \"plivet\"", "[[providers]]\nname = \"plivet\""},
  };
  for (const auto& each : cases) EXPECT_EQ(agents::toml_without_entry(each.kind, each.before), each.after);
}

TEST(TomlEntry, AnyPathReadsBackAndEntriesNeverPileUp) {
  for (Kind kind : {Kind::toml_section, Kind::toml_named_block}) {
    std::string toml = "a = 1\n";
    for (const char* path : {"C:\\a b\\", "/l'été/\"#1\"/\\", "/line\nbreak", "/del\x7f"}) {
      toml = agents::toml_with_entry(kind, toml, path).value();
      EXPECT_EQ(toml, "a = 1\n\n" + agents::toml_entry(kind, path) + "\n");
      EXPECT_EQ(agents::toml_entry_command(kind, toml), path);
    }
  }
  // A literal string cannot hold its own quote, and TOML takes a control character, DEL among them, only
  // escaped.
  const std::pair<const char*, const char*> written[] = {
      {"/l'a", R"(command = "/l'a")"},
      {"/a\x7f"
       "b",
       R"(command = "/a\u007fb")"},
      {"/a\tb\x1f", R"(command = "/a\tb\u001f")"},
  };
  for (const auto& [path, line] : written) {
    EXPECT_THAT(agents::toml_entry(Kind::toml_section, path), HasSubstr(std::string(line) + "\n")) << path;
  }
}

TEST(TomlEntry, IsNeverAddedWhereItWouldClashWithAnInlineValue) {
  EXPECT_EQ(
      agents::toml_with_entry(Kind::toml_named_block, "mcp_servers = []\n", "/p"),
      "[[mcp_servers]]\nname = \"plivet\"\ntransport = \"stdio\"\ncommand = '/p'\nargs = [\"--mcp\"]\n");
  EXPECT_FALSE(agents::toml_with_entry(Kind::toml_named_block, "mcp_servers = [{name = 'a'}]", "/p"));
  EXPECT_FALSE(agents::toml_with_entry(Kind::toml_section, "[mcp_servers]\nplivet = {command = 'x'}", "/p"));
  EXPECT_TRUE(agents::toml_with_entry(Kind::toml_section, "[mcp_servers]\nplivet2 = {command = 'x'}", "/p"));
}

// A user's text or list over several lines may hold lines that read like our table, its name or its command.
TEST(TomlEntry, ValuesOverSeveralLinesAreKeptWholeAndNeverReadAsOurs) {
  const std::string mine = R"toml(intro = '''
mcp_servers = []
'''
notes = '''
[mcp_servers.plivet]
command = 'no'
'''
grid = [
  [1],
]
[b]
prompt = """
[[mcp_servers]]
name = "plivet"
\"""
[c]""""
)toml";
  for (Kind kind : {Kind::toml_section, Kind::toml_named_block}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const std::string connected = agents::toml_with_entry(kind, mine, "/p").value();
    EXPECT_EQ(connected, mine + "\n" + agents::toml_entry(kind, "/p") + "\n");
    EXPECT_EQ(agents::toml_entry_command(kind, connected), "/p");
    EXPECT_EQ(agents::toml_without_entry(kind, connected) + "\n", mine);
    EXPECT_EQ(agents::toml_entry_command(kind, mine), std::nullopt);
  }
  EXPECT_FALSE(agents::toml_with_entry(Kind::toml_named_block,
                                       "grid = [\n  [1],\n]\nmcp_servers = [{name = 'a'}]", "/p"));
}

// Otherwise the entry on the first line goes unseen, and connecting adds a second table of the same name.
TEST(TomlEntry, AByteOrderMarkHidesNoEntryAndStays) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string ours = mark + "[mcp_servers.plivet]\ncommand = '/old'\n[b]\n";
  EXPECT_EQ(agents::toml_entry_command(Kind::toml_section, ours), "/old");
  EXPECT_EQ(agents::toml_without_entry(Kind::toml_section, ours), mark + "[b]");
  EXPECT_EQ(agents::toml_with_entry(Kind::toml_section, ours, "/p"),
            mark + "[b]\n\n" + agents::toml_entry(Kind::toml_section, "/p") + "\n");
  EXPECT_EQ(agents::toml_with_entry(Kind::toml_named_block, mark + "mcp_servers = []\n", "/p"),
            mark + agents::toml_entry(Kind::toml_named_block, "/p") + "\n");
}

}  // namespace
}  // namespace plivet::test
