#include "app/agents/prompts.hpp"

#include "app/agents/config_file.hpp"
#include "app/agents/server_command.hpp"
#include "base/error.hpp"
#include "base/lists.hpp"

namespace plivet::agents {
namespace {

constexpr std::string_view closing =
    "Plivet est le logiciel de mail installé sur cet ordinateur ; ce serveur MCP permet de lire mes mails "
    "triés, de les ranger, d'écrire des mails et de régler Plivet. Ne modifie rien d'autre. Si une étape "
    "échoue, dis-moi exactement le message d'erreur. Une fois Plivet branché (au besoin dans une nouvelle "
    "conversation), propose-moi de le configurer ensemble : l'outil plivet_setup_guide te dit comment.";

constexpr std::string_view usual_steps =
    "Ajoute le serveur MCP « plivet » à {label}. Dans mon fichier {file} (crée-le s'il n'existe pas, avec "
    "{{\"mcpServers\": {{}}}}), ajoute sous « mcpServers » l'entrée suivante, sans toucher aux autres "
    "serveurs :\n\n"
    "{entry}\n\n"
    "Ensuite, dis-moi de recharger {label} (ou de rafraîchir la liste des serveurs MCP) pour activer plivet.";

struct Steps {
  std::string_view agent_id;
  std::string_view pattern;
};

constexpr Steps own_steps[] = {
    {"claude_code",
     "Installe le connecteur MCP « plivet » pour tous mes projets. Exécute exactement cette commande :\n\n"
     "claude mcp add --scope user plivet -- {program} --mcp\n\n"
     "Puis vérifie avec « claude mcp list » que plivet apparaît connecté. Je relancerai ensuite la "
     "conversation."},
    {"codex",
     "Installe le serveur MCP « plivet ». Exécute exactement cette commande :\n\n"
     "codex mcp add plivet -- {program} --mcp\n\n"
     "Puis vérifie avec « codex mcp list » qu'il apparaît. Si la commande n'existe pas, ajoute à la fin de "
     "{file} la section :\n\n"
     "{entry}"},
    {"grok",
     "Installe le serveur MCP « plivet ». Exécute exactement cette commande :\n\n"
     "grok mcp add plivet -- {program} --mcp\n\n"
     "Si elle n'existe pas, ajoute à la fin de {file} la section :\n\n"
     "{entry}\n\n"
     "Ensuite, dis-moi de relancer Grok Build."},
    {"vibe",
     "Ajoute le serveur MCP « plivet » à Mistral Vibe. À la fin de mon fichier {file} (crée-le s'il n'existe "
     "pas), ajoute ce bloc sans toucher au reste :\n\n"
     "{entry}\n\n"
     "Ensuite, dis-moi de relancer Vibe."},
    {"vscode",
     "Ajoute le serveur MCP « plivet » à VS Code (GitHub Copilot). Dans mon fichier {file} (crée-le s'il "
     "n'existe pas, avec {{\"servers\": {{}}}}), ajoute sous « servers » l'entrée suivante, sans toucher aux "
     "autres :\n\n"
     "{entry}\n\n"
     "Ensuite, dis-moi d'ouvrir la palette de commandes → « MCP: List Servers » pour démarrer plivet."},
    {"gemini",
     "Installe le serveur MCP « plivet ». Exécute exactement cette commande :\n\n"
     "gemini mcp add --scope user plivet {program} --mcp\n\n"
     "Si elle n'existe pas, ajoute dans {file}, sous « mcpServers », l'entrée suivante sans toucher au reste "
     ":\n\n"
     "{entry}\n\n"
     "Ensuite, dis-moi de relancer Gemini CLI."},
};

}  // namespace

std::optional<std::string> connect_prompt(const Agent& agent, std::string_view command) {
  if (agent.kind == Kind::extension) return std::nullopt;
  const auto* own = find_by(own_steps, &Steps::agent_id, agent.id);
  const std::string steps = fmt::format(
      fmt::runtime(own ? own->pattern : usual_steps), fmt::arg("label", agent.label),
      fmt::arg("program", shell_quoted(command)), fmt::arg("file", agent.config_path.value_or("").string()),
      fmt::arg("entry", connect_snippet(agent, command)));
  return fmt::format("{}\n\n{}", steps, closing);
}

}  // namespace plivet::agents
