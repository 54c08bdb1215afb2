#pragma once

#include "app/tools/common_arguments.hpp"

// Plivet's own folders, of which no server knows.
namespace plivet::tools {

inline constexpr FieldOptions prop_folder{.doc = "Chemin ou identifiant du dossier (plivet_list_folders)"};

struct ListFolders {
  Format response_format = Format::markdown;
};
PLIVET_RECORD(ListFolders, (response_format, prop_response_format))
std::string list_folders(const Services& services, const ListFolders& arguments);

struct CreateFolder {
  std::string path;
  std::optional<std::string> description;
};
PLIVET_RECORD(CreateFolder, (path, doc("Chemin du dossier : « Factures / Hébergement »")),
              (description, doc("Ce qu'il doit contenir : l'IA s'en sert pour y classer les mails")))
std::string create_folder(const Services& services, const CreateFolder& arguments);

struct RenameFolder {
  std::string folder;
  std::string name;
};
PLIVET_RECORD(RenameFolder, (folder, prop_folder), (name, doc("Nouveau nom, sans chemin")))
std::string rename_folder(const Services& services, const RenameFolder& arguments);

struct MoveFolderContents {
  std::string from;
  std::string to;
};
PLIVET_RECORD(MoveFolderContents, (from, prop_folder), (to, doc("Dossier d'arrivée, créé au besoin")))
std::string move_folder_contents(const Services& services, const MoveFolderContents& arguments);

struct RemoveFolder {
  std::string folder;
};
PLIVET_RECORD(RemoveFolder, (folder, prop_folder))
std::string remove_folder(const Services& services, const RemoveFolder& arguments);

}  // namespace plivet::tools
