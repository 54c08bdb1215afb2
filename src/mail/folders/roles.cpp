#include "mail/folders/roles.hpp"

#include "base/lists.hpp"
#include "base/text.hpp"
#include "core/email.hpp"
#include "mail/folders/names.hpp"

namespace plivet::folders {
namespace {

std::optional<FolderRole> role_of_folded_name(std::string_view name) {
  static const std::pair<FolderRole, std::vector<std::string_view>> names_by_role[] = {
      {FolderRole::inbox, {"inbox"}},
      {FolderRole::drafts,
       {"drafts", "draft", "brouillons", "brouillon", "concepten", "concept", "borradores", "bozze",
        "rascunhos", "entwurfe"}},
      {FolderRole::sent,
       {"sent",
        "sent items",
        "sent mail",
        "sent messages",
        "envoyes",
        "courrier envoye",
        "mails envoyes",
        "messages envoyes",
        "elements envoyes",
        "verzonden",
        "verzonden items",
        "verzonden berichten",
        "verstuurde items",
        "gesendet",
        "gesendete elemente",
        "gesendete objekte",
        "gesendete nachrichten",
        "enviados",
        "elementos enviados",
        "mensajes enviados",
        "correo enviado",
        "inviati",
        "posta inviata",
        "elementi inviati",
        "messaggi inviati",
        "itens enviados"}},
      {FolderRole::junk,
       {"junk",
        "spam",
        "junk e-mail",
        "junk email",
        "junk mail",
        "bulk mail",
        "courrier indesirable",
        "courriers indesirables",
        "indesirables",
        "indesirable",
        "pourriels",
        "pourriel",
        "ongewenste e-mail",
        "ongewenste email",
        "ongewenste post",
        "ongewenst",
        "spamverdacht",
        "unerwunscht",
        "correo no deseado",
        "no deseado",
        "posta indesiderata",
        "lixo eletronico"}},
      {FolderRole::trash,
       {"trash",
        "bin",
        "deleted",
        "deleted items",
        "deleted messages",
        "corbeille",
        "elements supprimes",
        "messages supprimes",
        "prullenbak",
        "verwijderde items",
        "verwijderde berichten",
        "papierkorb",
        "geloschte elemente",
        "geloschte objekte",
        "papelera",
        "elementos eliminados",
        "eliminados",
        "cestino",
        "posta eliminata",
        "elementi eliminati",
        "lixeira",
        "itens excluidos"}},
      {FolderRole::archive, {"archive", "archives", "archief", "archiv", "archivo", "archivio", "arquivo"}},
  };
  for (const auto& [role, names] : names_by_role) {
    if (contains(names, name)) return role;
  }
  return std::nullopt;
}

std::string fold_name(std::string_view name) {
  constexpr std::u32string_view marked = U"_àáâãäçèéêëìíîïñòóôõöùúûü";
  constexpr std::u32string_view plain = U" aaaaaceeeeiiiinooooouuuu";
  return text::collapse_spaces(text::translate(text::lower_composed(name), marked, plain));
}

}  // namespace

std::optional<FolderRole> role_of_attribute(std::string_view attribute) {
  auto role = from_id<FolderRole>(text::ascii_lower(attribute));
  return role == FolderRole::inbox ? std::nullopt : role;
}

std::optional<FolderRole> role_of_path(std::string_view path, std::string_view delimiter) {
  std::string decoded = decode_mailbox_name(path);
  if (is_inbox(decoded)) return FolderRole::inbox;
  if (delimiter.empty()) return role_of_folded_name(fold_name(decoded));

  // Deeper down, "Sent" or "Archive" is one of the user's own folders.
  constexpr std::string_view system_parents[] = {"inbox", "[gmail]", "[google mail]"};
  auto levels = text::split(decoded, delimiter);
  bool near_the_top =
      levels.size() == 1 || (levels.size() == 2 && contains(system_parents, text::lower(levels[0])));
  return near_the_top ? role_of_folded_name(fold_name(levels.back())) : std::nullopt;
}

}  // namespace plivet::folders
