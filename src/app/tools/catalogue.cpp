#include "app/tools/code_tools.hpp"
#include "app/tools/folder_tools.hpp"
#include "app/tools/inbox_tools.hpp"
#include "app/tools/rule_tools.hpp"
#include "app/tools/sending_tools.hpp"
#include "app/tools/server_folder_tools.hpp"
#include "app/tools/server_mail_tools.hpp"
#include "app/tools/settings_tools.hpp"
#include "app/tools/tool.hpp"
#include "base/lists.hpp"

namespace plivet::tools {

const std::vector<Tool>& all_tools() {
  static const std::vector<Tool> tools{
      tool({"plivet_run_code", "Code mode : exécuter un programme", open_world,
            "Exécute dans Plivet un programme JavaScript qui appelle les autres outils par l'objet plivet, "
            "et ne renvoie que son résultat. À préférer dès qu'il faut plus d'un ou deux appels. Lis d'abord "
            "plivet_code_api.",
            "Code mode"},
           run_code),
      tool({"plivet_code_api", "Code mode : mode d'emploi", read_only | idempotent,
            "Donne les règles du code mode et chaque fonction de l'objet plivet. À lire une fois, avant "
            "plivet_run_code."},
           code_api),
      tool({"plivet_list_accounts", "Comptes mail", read_only | idempotent,
            "Liste les comptes mail, en JSON : un tableau de {account_id, email, label}."},
           list_accounts),
      tool({"plivet_inbox_overview", "Point sur la boîte", read_only | idempotent,
            "Compte les mails de chaque boîte et montre les plus importants à répondre et à vérifier. À "
            "appeler en premier."},
           inbox_overview),
      tool({"plivet_list_messages", "Lister les mails", read_only | idempotent,
            "Liste les mails de la boîte de réception, du plus récent au plus ancien, par boîte ou par "
            "dossier de Plivet. En JSON : {items, total}, chaque mail avec account_id, uid, folder, date, "
            "from_name, from_email, subject, seen, bucket, category, importance, summary, plivet_folder."},
           list_messages),
      tool({"plivet_search_messages", "Chercher des mails", read_only | idempotent,
            "Cherche dans l'expéditeur, l'objet et le texte des mails déjà relevés de la boîte de réception, "
            "sans tenir compte de la casse ni des accents. Pour les autres : plivet_search_server. En JSON : "
            "comme plivet_list_messages."},
           search_messages),
      tool({"plivet_get_message", "Lire un mail", read_only | idempotent,
            "Lit un mail de la boîte de réception tel que Plivet l'a relevé, avec son tri. En JSON : le "
            "mail, avec to, cc, body et has_attachments."},
           get_message),
      tool({"plivet_move_message", "Ranger un mail", idempotent,
            "Range un mail dans une boîte, une catégorie ou un dossier de Plivet. Il ne bouge pas dans la "
            "messagerie : pour cela, plivet_move_server_messages."},
           move_message),
      tool({"plivet_list_scheduled", "Envois programmés", read_only | idempotent,
            "Liste les mails qui attendent leur heure d'envoi."},
           list_scheduled),
      tool({"plivet_cancel_scheduled", "Annuler un envoi programmé", destructive | idempotent,
            "Annule un envoi programmé : le mail ne partira pas et son texte n'est pas gardé."},
           cancel_scheduled),
      tool({"plivet_mark_handled", "Marquer comme traité", idempotent,
            "Marque un mail comme traité, sans rien envoyer : il quitte « À répondre »."},
           mark_handled),
      tool({"plivet_list_folders", "Dossiers", read_only | idempotent,
            "Liste les dossiers de Plivet, distincts de ceux de la messagerie. En JSON : {items, total}, "
            "chaque dossier avec id, path, description, mails."},
           list_folders),
      tool({"plivet_create_folder", "Créer un dossier", idempotent,
            "Crée un dossier de Plivet et ses parents, ou change la description d'un dossier existant."},
           create_folder),
      tool({"plivet_list_rules", "Règles de tri", read_only | idempotent,
            "Liste les règles de tri et les règles d'expéditeur, avec leur identifiant."},
           list_rules),
      tool({"plivet_create_rule", "Créer une règle", 0,
            "Crée une règle qui range d'office les mails visés, déjà reçus ou à venir."},
           create_rule),
      tool({"plivet_remove_rule", "Retirer une règle", destructive | idempotent,
            "Retire une règle de tri ou une règle d'expéditeur."},
           remove_rule),
      tool({"plivet_sync", "Relever et trier", idempotent | open_world,
            "Relève les nouveaux mails et les trie. Répond en JSON le bilan de chaque compte."},
           sync_accounts),
      tool({"plivet_draft_reply", "Rédiger une réponse", read_only | open_world,
            "Prépare la réponse à un mail de la boîte de réception, sans l'envoyer : elle attend "
            "l'utilisateur dans Plivet."},
           draft_reply),
      tool({"plivet_send_reply", "Envoyer une réponse", destructive | open_world,
            "Envoie la réponse à un mail de la boîte de réception, tout de suite ou plus tard. L'utilisateur "
            "doit avoir autorisé l'envoi dans Plivet et approuvé ce texte exact."},
           send_reply),
      tool({"plivet_write_email", "Écrire un mail", destructive | open_world,
            "Écrit ou transfère un mail : aperçu, brouillon ou envoi, tout de suite ou plus tard. Pour "
            "envoyer, l'utilisateur doit l'avoir autorisé dans Plivet et avoir approuvé l'aperçu ; le "
            "brouillon du même mail part alors à la corbeille."},
           write_email),
      tool({"plivet_discard_draft", "Mettre un brouillon à la corbeille", idempotent | open_world,
            "Met à la corbeille de la messagerie un brouillon devenu inutile."},
           discard_draft),
      tool({"plivet_rename_folder", "Renommer un dossier", idempotent, "Renomme un dossier de Plivet."},
           rename_folder),
      tool({"plivet_move_folder_contents", "Vider un dossier dans un autre", idempotent,
            "Met les mails d'un dossier de Plivet dans un autre. Ses sous-dossiers et les règles qui le "
            "visent ne changent pas."},
           move_folder_contents),
      tool({"plivet_remove_folder", "Retirer un dossier", destructive | idempotent,
            "Retire un dossier de Plivet. Aucun mail n'est supprimé."},
           remove_folder),
      tool({"plivet_update_rule", "Modifier une règle", idempotent,
            "Modifie une règle de tri : seuls les champs donnés changent, et none retire un effet."},
           update_rule),
      tool({"plivet_list_server_folders", "Dossiers de la messagerie", read_only | idempotent | open_world,
            "Liste les vrais dossiers d'un compte (chez Gmail, ses libellés). En JSON : {items, total}, "
            "chaque dossier avec path, display, role, total, unseen."},
           list_server_folders),
      tool({"plivet_create_server_folder", "Créer un dossier dans la messagerie", open_world,
            "Crée un vrai dossier dans la messagerie (chez Gmail, un libellé)."},
           create_server_folder),
      tool({"plivet_rename_server_folder", "Renommer un dossier de la messagerie", idempotent | open_world,
            "Renomme un dossier de la messagerie, ou le déplace sous un autre."},
           rename_server_folder),
      tool({"plivet_move_server_folder_contents", "Déplacer le contenu d'un dossier de la messagerie",
            open_world,
            "Déplace tous les mails d'un dossier de la messagerie dans un autre, avec l'accord de "
            "l'utilisateur."},
           move_server_folder_contents),
      tool({"plivet_audit_mailbox", "État des lieux de la messagerie", read_only | idempotent | open_world,
            "Relève ce qui pourrait être rangé dans un compte : dossiers vides ou en double, mails à "
            "classer. Ne modifie rien."},
           audit_mailbox),
      tool({"plivet_search_server", "Chercher dans la messagerie", read_only | idempotent | open_world,
            "Cherche dans toute la messagerie d'un compte, mails anciens et envoyés compris. Un uid ne vaut "
            "que dans son folder : lis le mail avec plivet_read_server_message. En JSON : comme "
            "plivet_list_messages."},
           search_server),
      tool(
          {"plivet_read_server_message", "Lire un mail de la messagerie", read_only | idempotent | open_world,
           "Lit en entier un mail de n'importe quel dossier, sans le marquer lu. En JSON : le mail, avec to, "
           "cc, body et attachments [{part, name, mime, size}]."},
          read_server_message),
      tool({"plivet_save_attachment", "Enregistrer une pièce jointe", 0,
            "Enregistre une pièce jointe dans le dossier Téléchargements, sans l'ouvrir, et donne son "
            "chemin."},
           save_attachment),
      tool({"plivet_list_server_messages", "Mails d'un dossier de la messagerie",
            read_only | idempotent | open_world,
            "Liste les derniers mails d'un dossier de la messagerie. En JSON : comme plivet_list_messages."},
           list_server_messages),
      tool({"plivet_move_server_messages", "Déplacer des mails dans la messagerie", open_world,
            "Déplace des mails vers un autre dossier de la messagerie, corbeille comprise, avec l'accord de "
            "l'utilisateur. Ils y changent d'uid."},
           move_server_messages),
      tool({"plivet_mark_read", "Marquer lu ou non lu", idempotent | open_world,
            "Marque des mails d'un dossier de la messagerie comme lus ou non lus."},
           mark_read),
      tool({"plivet_remove_server_folder", "Retirer un dossier vide de la messagerie",
            destructive | idempotent | open_world,
            "Retire un dossier vide de la messagerie (chez Gmail, un libellé : ses mails restent)."},
           remove_server_folder),
      tool({"plivet_get_settings", "Réglages", read_only | idempotent,
            "Montre les réglages : IA, passages planifiés, ton des réponses, autorisation d'envoi."},
           get_settings),
      tool({"plivet_update_settings", "Changer les réglages", idempotent,
            "Change les passages planifiés ou le ton des réponses. Seuls les champs donnés changent."},
           update_settings),
      tool({"plivet_setup_guide", "Configurer Plivet avec l'utilisateur", read_only | idempotent,
            "Donne la marche à suivre pour régler Plivet avec l'utilisateur, et l'état actuel. À appeler "
            "s'il veut le configurer.",
            "Configurer Plivet"},
           setup_guide),
  };
  return tools;
}

const Tool& named_tool(std::string_view name) {
  const Tool* found = find_first(all_tools(), [&](const Tool& row) { return row.label.name == name; });
  if (!found) fail("Outil inconnu : {}. Appelle tools/list pour la liste.", name);
  return *found;
}

}  // namespace plivet::tools
