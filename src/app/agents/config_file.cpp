#include "app/agents/config_file.hpp"

#include <unistd.h>

#include "app/agents/toml_entry.hpp"
#include "base/json_value.hpp"
#include "base/text.hpp"

namespace plivet::agents {
namespace {

using json::Value;

bool uses_toml(const Agent& agent) {
  return agent.kind == Kind::toml_section || agent.kind == Kind::toml_named_block;
}

fs::path config_path_of(const Agent& agent) {
  return value_or_fail(agent.config_path, agent.kind == Kind::json_file ? "dossier de réglages introuvable"
                                                                        : "dossier personnel introuvable");
}

Value server_entry(std::string_view json_key, std::string_view command) {
  Value entry{{"command", command}, {"args", Value::array({"--mcp"})}};
  if (json_key == "servers") entry["type"] = "stdio";
  return entry;
}

// These files often hold keys, so the copy is no easier to read than its original.
void backup_file(const fs::path& path) {
  if (!path_exists(path)) return;
  with_context("copie de sauvegarde impossible", [&] {
    replace_file(path.string() + ".bak", read_file(path), fs::status(path).permissions());
  });
}

// The rename that replaces a file needs only its folder to be writable, so a file that its owner made
// read-only, or that another user owns, would be replaced all the same.
void refuse_read_only(const fs::path& path, std::string_view advice) {
  constexpr fs::perms any_write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  std::error_code absent;
  const fs::file_status status = fs::status(path, absent);
  if (absent) return;
  if ((status.permissions() & any_write) == fs::perms::none || access(path.c_str(), W_OK) != 0)
    fail("{} est en lecture seule : {}", path.string(), advice);
}

void rewrite(const fs::path& path, std::string_view content, std::string_view advice) {
  refuse_read_only(path, advice);
  make_folders(path.parent_path());
  backup_file(path);
  replace_file(path, content);
}

// A member named twice would keep only its last value once the file is written back.
std::optional<Value> plain_json(std::string_view content) {
  std::optional<Value> root = json::try_read_exact(content);
  if (root && json::names_a_member_twice(content)) return std::nullopt;
  return root;
}

std::string json_with_entry(const Agent& agent, const fs::path& path, std::string_view content,
                            std::string_view command) {
  std::optional<Value> root = text::is_blank(content) ? Value::object() : plain_json(content);
  if (!root) {
    fail("{} contient des commentaires ou n'est pas du JSON simple : Plivet ne le modifie pas.",
         path.string());
  }
  if (!root->is_object()) fail("{} : format inattendu.", path.string());
  Value& servers = *root->emplace(agent.json_key, Value::object()).first;
  if (!servers.is_object()) fail("{} : « {} » inattendu.", path.string(), agent.json_key);
  servers["plivet"] = server_entry(agent.json_key, command);
  return json::pretty(*root) + '\n';
}

// Nothing when there is no entry to remove: the agent's file keeps its own layout.
std::optional<std::string> json_without_entry(const Agent& agent, const fs::path& path,
                                              std::string_view content) {
  std::optional<Value> root = plain_json(content);
  if (!root) fail("{} contient des commentaires : retire « plivet » à la main.", path.string());
  const auto servers = root->is_object() ? root->find(agent.json_key) : root->end();
  if (servers == root->end() || !servers->is_object() || !servers->erase("plivet")) return std::nullopt;
  return json::pretty(*root) + '\n';
}

// Files of several megabytes are common: the exact reader, ten times slower, only reads those that the usual
// one refuses, such as a file holding a number beyond a double, 1e400. Nothing read here is written back.
std::optional<Value> json_entry(const Agent& agent, std::string_view content) {
  std::optional<Value> read = json::try_read<Value>(content);
  const Value root = (read ? std::move(read) : json::try_read_exact(content)).value_or(nullptr);
  const Value& entry = json::at(root, fmt::format("/{}/plivet", agent.json_key));
  if (entry.is_null()) return std::nullopt;
  return entry;
}

std::optional<std::string> read_config(const Agent& agent) {
  return best_effort([&] { return read_file(config_path_of(agent)); });
}

// An entry added at the end of such a file would be read as part of the user's value, and one taken out would
// take the end of that value with it.
void refuse_unfinished_toml(const fs::path& path, std::string_view content, std::string_view advice) {
  if (ends_inside_value(content)) {
    fail("{} s'arrête au milieu d'un texte ou d'une liste jamais refermés : {}", path.string(), advice);
  }
}

}  // namespace

void write_entry(const Agent& agent, std::string_view command) {
  const fs::path path = config_path_of(agent);
  const std::string content = path_exists(path) ? read_file(path) : "";
  constexpr std::string_view advice = "Plivet ne le modifie pas.";
  if (!uses_toml(agent)) return rewrite(path, json_with_entry(agent, path, content, command), advice);

  refuse_unfinished_toml(path, content, advice);
  const std::optional<std::string> edited =
      text::is_valid_utf8(content) ? toml_with_entry(agent.kind, content, command) : std::nullopt;
  if (!edited) fail("{} : format inattendu.", path.string());
  rewrite(path, *edited, advice);
}

void remove_entry(const Agent& agent) {
  constexpr std::string_view advice = "retire « plivet » à la main.";
  const fs::path path = config_path_of(agent);
  // A file that has gone holds no entry to take out.
  if (!path_exists(path)) return;
  if (uses_toml(agent)) {
    const std::string content = read_file(path);
    refuse_unfinished_toml(path, content, advice);
    return rewrite(path, toml_without_entry(agent.kind, content) + '\n', advice);
  }
  if (auto edited = json_without_entry(agent, path, read_file(path))) rewrite(path, *edited, advice);
}

std::optional<std::string> configured_command(const Agent& agent) {
  const std::optional<std::string> content = read_config(agent);
  if (!content) return std::nullopt;
  if (uses_toml(agent)) return toml_entry_command(agent.kind, *content);
  const std::optional<Value> entry = json_entry(agent, *content);
  if (!entry) return std::nullopt;
  return json::text_at(*entry, "/command").value_or("");
}

std::optional<std::string> configured_json_entry(const Agent& agent) {
  const std::optional<std::string> content = read_config(agent);
  const std::optional<Value> entry = content ? json_entry(agent, *content) : std::nullopt;
  if (!entry) return std::nullopt;
  return json::write(*entry);
}

std::string connect_snippet(const Agent& agent, std::string_view command) {
  if (uses_toml(agent)) return toml_entry(agent.kind, command);
  return json::pretty({{"plivet", server_entry(agent.json_key, command)}});
}

std::string manual_config(std::string_view command) {
  return json::pretty({{"mcpServers", {{"plivet", server_entry("mcpServers", command)}}}});
}

}  // namespace plivet::agents
