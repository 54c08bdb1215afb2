#include <future>

#include "agents_app.hpp"
#include "app/agents/config_file.hpp"
#include "app/agents/server_command.hpp"
#include "app/agents/trial.hpp"
#include "app/store/settings.hpp"
#include "base/archive.hpp"
#include "base/json_value.hpp"

namespace plivet::test {
namespace {

using agents::agent_connect;
using agents::agent_disconnect;

std::string wanted(Store& store) {
  return store::setting_json(store, store::keys::wanted_agents).value_or("unset");
}

TEST_F(Agents, EachConnectsAndDisconnectsThroughItsOwnFile) {
  ASSERT_THAT(agents::status(services).clients, SizeIs(11));
  for (const agents::Agent& agent : agents::catalogue(platform.folders)) {
    if (agent.kind == agents::Kind::extension) continue;
    SCOPED_TRACE(agent.id);
    EXPECT_FALSE(client(agent.id).connected);
    EXPECT_THAT(client(agent.id).prompt.value(), HasSubstr(copy));

    agent_connect(services, agent.id);
    agent_connect(services, agent.id);
    EXPECT_TRUE(client(agent.id).connected);
    EXPECT_EQ(agents::configured_command(agent), copy);
    EXPECT_EQ(wanted(store), fmt::format(R"(["{}"])", agent.id));

    agent_disconnect(services, agent.id);
    EXPECT_FALSE(client(agent.id).connected);
    EXPECT_EQ(wanted(store), "[]");
  }
  EXPECT_EQ(failure_of([&] { agent_connect(services, "x"); }), "agent inconnu : x");
}

// A file that has gone holds no entry: there is nothing to take out, and none to create.
TEST_F(Agents, AnAgentWhoseFileHasGoneIsDisconnectedAsItStands) {
  for (const char* id : {"codex", "vibe", "cursor"}) {
    SCOPED_TRACE(id);
    agent_connect(services, id);
    const fs::path file = client(id).config_path.value();
    fs::remove(file);
    fs::remove(file.string() + ".bak");

    EXPECT_FALSE(agent_disconnect(services, id).clients.empty());
    EXPECT_FALSE(path_exists(file));
    EXPECT_FALSE(path_exists(file.string() + ".bak"));
  }
  EXPECT_EQ(wanted(store), "[]");
}

TEST_F(Agents, AFileKeepsItsOtherEntriesAndItsModeAndGetsABackup) {
  const fs::path file = *platform.folders.settings / "Code/User/mcp.json";
  const std::string before = R"({"servers": {"other": {"key": "secret"}}, "inputs": []})";
  EXPECT_FALSE(client("vscode").detected);
  put_file(file, before);
  fs::permissions(file, fs::perms(0600));
  EXPECT_TRUE(client("vscode").detected);

  agent_connect(services, "vscode");
  EXPECT_EQ(json::write(json::read<json::Value>(read_file(file))),
            R"({"inputs":[],"servers":{"other":{"key":"secret"},"plivet":{"args":["--mcp"],"command":")" +
                copy + R"(","type":"stdio"}}})");
  EXPECT_EQ(read_file(file.string() + ".bak"), before);
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600));
  EXPECT_EQ(fs::status(file.string() + ".bak").permissions(), fs::perms(0600));

  // Without our entry, nothing is removed and the agent's own layout stays.
  put_file(file, before);
  agent_disconnect(services, "vscode");
  EXPECT_EQ(read_file(file), before);
}

TEST_F(Agents, AFileKeepsTheNumbersAsTheUserWroteThem) {
  const fs::path file = home / ".gemini/settings.json";
  const std::string numbers =
      "[\n    18446744073709551616,\n    1.50,\n    3.14159265358979323846,\n    1e400\n  ]";
  put_file(file,
           R"({"mcpServers": {}, "limits": [18446744073709551616, 1.50, 3.14159265358979323846, 1e400]})");
  agent_connect(services, "gemini");
  EXPECT_TRUE(client("gemini").connected);
  EXPECT_EQ(read_file(file), "{\n  \"limits\": " + numbers +
                                 ",\n  \"mcpServers\": {\n    \"plivet\": {\n      \"args\": [\n        "
                                 "\"--mcp\"\n      ],\n      \"command\": \"" +
                                 copy + "\"\n    }\n  }\n}\n");
  agent_disconnect(services, "gemini");
  EXPECT_EQ(read_file(file), "{\n  \"limits\": " + numbers + ",\n  \"mcpServers\": {}\n}\n");
}

TEST_F(Agents, AFileThatCannotBeUnderstoodOrSavedIsLeftAlone) {
  const fs::path file = home / ".cursor/mcp.json";
  make_folders(file.string() + ".bak/in the way");
  const std::pair<std::string, std::string> cases[] = {
      {"{}", "copie de sauvegarde impossible : "},
      {"[]", " : format inattendu."},
      {R"({"mcpServers": null})", " : « mcpServers » inattendu."},
      {"{} // mine", " contient des commentaires ou n'est pas du JSON simple"},
      {R"({"mcpServers": {"mine": {}}, "mcpServers": {"plivet": {}}})",
       " contient des commentaires ou n'est pas du JSON simple"},
  };
  for (const auto& [content, sentence] : cases) {
    put_file(file, content);
    EXPECT_THAT(failure_of([&] { agent_connect(services, "cursor"); }), HasSubstr(sentence));
    EXPECT_EQ(read_file(file), content);
  }
  EXPECT_EQ(wanted(store), "unset");
  EXPECT_THAT(failure_of([&] { agent_disconnect(services, "cursor"); }),
              HasSubstr("retire « plivet » à la main."));
}

TEST_F(Agents, AFileMadeReadOnlyIsLeftAlone) {
  const std::pair<std::string, fs::path> cases[] = {
      {"cursor", home / ".cursor/mcp.json"},
      {"codex", home / ".codex/config.toml"},
  };
  for (const auto& [id, file] : cases) {
    SCOPED_TRACE(id);
    agent_connect(services, id);
    fs::remove(file.string() + ".bak");
    const std::string before = read_file(file);
    fs::permissions(file, fs::perms(0444));

    put_file(platform.folders.executable, "version 2");
    EXPECT_EQ(failure_of([&] { agent_connect(services, id); }),
              file.string() + " est en lecture seule : Plivet ne le modifie pas.");
    EXPECT_EQ(failure_of([&] { agent_disconnect(services, id); }),
              file.string() + " est en lecture seule : retire « plivet » à la main.");
    EXPECT_EQ(read_file(file), before);
    EXPECT_FALSE(path_exists(file.string() + ".bak"));
  }
}

// Whatever came after such an end would be part of the user's text or list.
TEST_F(Agents, ATomlFileThatEndsInsideAValueIsLeftAlone) {
  const fs::path file = home / ".codex/config.toml";
  for (const char* content :
       {"notes = '''\nmine", "prompt = \"\"\"\n[mcp_servers.plivet]\ncommand = 'x'\n", "grid = [\n  1,\n"}) {
    SCOPED_TRACE(content);
    put_file(file, content);
    EXPECT_THAT(
        failure_of([&] { agent_connect(services, "codex"); }),
        HasSubstr("config.toml s'arrête au milieu d'un texte ou d'une liste jamais refermés : Plivet ne "
                  "le modifie pas."));
    EXPECT_THAT(failure_of([&] { agent_disconnect(services, "codex"); }),
                HasSubstr("jamais refermés : retire « plivet » à la main."));
    EXPECT_EQ(read_file(file), content);
  }
  EXPECT_FALSE(path_exists(file.string() + ".bak"));
}

TEST_F(Agents, ClaudeCodeIsAskedThroughItsOwnTool) {
  const fs::path log = profile.path() / "asked";
  put_script(tools / "claude", fmt::format(R"(echo "$*" >> {})", log.string()));
  agent_connect(services, "claude_code");
  EXPECT_EQ(read_file(log),
            "--version\nmcp remove --scope user plivet\nmcp add --scope user plivet -- " + copy + " --mcp\n");
  EXPECT_FALSE(path_exists(home / ".claude.json"));

  // A refused entry leaves the user with the one they had.
  put_script(tools / "claude", "exit 1");
  put_script(
      *platform.folders.settings / "Claude/claude-code/2.1/claude",
      fmt::format(R"(echo "$*" > {}; [ "$2" = add ] && echo refusé >&2 && exit 1; exit 0)", log.string()));
  put_file(home / ".claude.json", R"({"mcpServers": {"plivet": {"command": "/old", "args": ["--mcp"]}}})");
  EXPECT_EQ(failure_of([&] { agent_connect(services, "claude_code"); }),
            "Claude Code n'a pas ajouté Plivet : refusé");
  EXPECT_EQ(read_file(log), R"(mcp add-json --scope user plivet {"args":["--mcp"],"command":"/old"})"
                            "\n");

  put_file(home / ".claude.json", R"({"mcpServers": {"plivet": {}}})");
  agent_disconnect(services, "claude_code");
  EXPECT_FALSE(client("claude_code").connected);
}

TEST_F(Agents, TheClaudeApplicationIsOfferedABundle) {
  agent_connect(services, "claude_desktop");
  agents::refresh_connections(services);
  ASSERT_THAT(opener.opened(), ElementsAre(copy + ".mcpb"));
  EXPECT_FALSE(client("claude_desktop").connected);
  EXPECT_FALSE(client("claude_desktop").prompt);

  const fs::path installed = fs::path(client("claude_desktop").config_path.value()) / "any";
  for (const ArchivedFile& file : read_archive(read_file(copy + ".mcpb")))
    put_file(installed / file.path, file.bytes);
  const auto manifest = json::read<json::Value>(read_file(installed / "manifest.json"));
  EXPECT_EQ(json::text_at(manifest, "/server/mcp_config/command"), copy);
  EXPECT_TRUE(path_exists(installed / json::text_at(manifest, "/server/entry_point").value()));
  EXPECT_TRUE(client("claude_desktop").connected);

  EXPECT_THAT(failure_of([&] { agent_disconnect(services, "claude_desktop"); }), HasSubstr("Désinstaller"));
  EXPECT_EQ(wanted(store), "[]");
}

TEST_F(Agents, StartUpRenewsTheCopyAndMendsOnlyTheWantedEntries) {
  for (const char* id : {"cursor", "codex", "gemini", "grok", "windsurf"}) agent_connect(services, id);
  put_file(platform.folders.executable, "version 2.0");
  put_file(home / ".cursor/mcp.json", "// broken");
  put_file(home / ".codex/config.toml", "[mcp_servers.plivet] # old\ncommand = '/gone'\n");
  fs::remove(home / ".gemini/settings.json");
  // Uninstalled.
  fs::remove_all(home / ".codeium");

  agents::refresh_connections(services);
  EXPECT_EQ(read_file(copy), "version 2.0");
  EXPECT_EQ(read_file(home / ".codex/config.toml"),
            "[mcp_servers.plivet]\ncommand = '" + copy + "'\nargs = [\"--mcp\"]\n");
  EXPECT_TRUE(client("gemini").connected);
  EXPECT_FALSE(path_exists(home / ".grok/config.toml.bak"));
  EXPECT_FALSE(path_exists(home / ".vibe"));
  EXPECT_FALSE(path_exists(home / ".codeium"));

  // Installed again.
  make_folders(home / ".codeium/windsurf");
  agents::refresh_connections(services);
  EXPECT_TRUE(client("windsurf").connected);
}

TEST_F(Agents, ACurrentCopyIsNotWrittenAgainAndAnImpossibleOneIsDoneWithout) {
  fs::create_hard_link(agents::server_command(platform.folders), profile.path() / "first");
  EXPECT_TRUE(fs::equivalent(agents::server_command(platform.folders), profile.path() / "first"));

  fs::remove_all(*platform.folders.local_data);
  put_file(*platform.folders.local_data, "in the way");
  EXPECT_EQ(agents::server_command(platform.folders), platform.folders.executable);
  EXPECT_EQ(agents::shell_quoted("/a b/$(`c`)\""), R"("/a b/\$(\`c\`)\"")");
}

TEST_F(Agents, TheTrialTalksToTheConfiguredProgram) {
  auto outcome = [&] { return failure_of([&] { fail("{}", agents::test_connection(services, "codex")); }); };
  const std::string silent = "Plivet n'a pas répondu dans les 15 secondes.";
  EXPECT_THAT(outcome(), StartsWith("Plivet n'est pas branché"));

  const fs::path server = tools / "server";
  agents::write_entry(agents::find_agent(platform.folders, "codex"), server.string());
  EXPECT_THAT(outcome(), StartsWith("Le programme indiqué n'existe plus (" + server.string()));
  put_file(server, "");
  EXPECT_THAT(outcome(), StartsWith("Plivet n'a pas pu démarrer : "));

  const std::pair<std::string, std::string> cases[] = {
      {R"(echo noise; echo '{"id":1}'; echo '{"id":2,"result":{"tools":[1,2,3]}}'; read more)", "3"},
      {R"(echo '{"id":2,"error":{}}')", "Plivet a répondu sans outils."},
      {R"(echo '{"id":"2","result":{"tools":[1]}}')", silent},
      {R"(printf '\377\n{"id":2,"result":{"tools":[1]}}\n'; read more)", silent},
      // A line without end is not gathered until the time is up.
      {R"(s=xxxxxxxxxxxxxxxx; s=$s$s$s$s$s$s$s$s; s=$s$s$s$s$s$s$s$s; while printf %s "$s$s$s$s"; do :; done)",
       silent},
      // What it says on its errors goes nowhere.
      {R"(test -c /proc/$$/fd/2 && echo '{"id":2,"result":{"tools":[1]}}')", "1"},
  };
  for (const auto& [answers, expected] : cases) {
    put_script(server, "read a; read b; read c; " + answers);
    EXPECT_EQ(outcome(), expected);
  }

  put_script(server, "while read line; do :; done");
  auto waiting = std::async(std::launch::async, outcome);
  clock.run_out(15s);
  EXPECT_EQ(waiting.get(), silent);
}

// As the agent does, whatever the folder that the trial runs in holds.
TEST_F(Agents, TheTrialLooksForABareNameInPath) {
  auto outcome = [&] { return failure_of([&] { fail("{}", agents::test_connection(services, "codex")); }); };
  agents::write_entry(agents::find_agent(platform.folders, "codex"), "plivet-server");
  EXPECT_THAT(outcome(), StartsWith("Le programme indiqué n'existe plus (plivet-server)"));
  put_script(tools / "plivet-server", R"(read a; read b; read c; echo '{"id":2,"result":{"tools":[1,2]}}')");
  EXPECT_EQ(outcome(), "2");
}

}  // namespace
}  // namespace plivet::test
