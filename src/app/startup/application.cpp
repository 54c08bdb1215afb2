#include "app/startup/application.hpp"

#include "app/agents/connection.hpp"
#include "app/dictation/installation.hpp"
#include "app/dictation/transcription.hpp"
#include "app/filing/undo.hpp"
#include "app/mailbox/server_folders.hpp"
#include "app/scheduled/worker.hpp"
#include "app/services/app_folders.hpp"
#include "app/services/store_watcher.hpp"
#include "app/startup/leftovers.hpp"
#include "app/store/folders.hpp"
#include "app/store/legacy_database.hpp"
#include "app/telegram/polling.hpp"
#include "app/watcher/idle.hpp"
#include "app/watcher/timetable.hpp"

namespace plivet {
namespace {

fs::path prepare_database(const platform::Folders& folders, Application::Role role) {
  fs::path folder = value_or_fail(data_folder(folders), "APPDATA absent");
  with_context(fmt::format("dossier des données inutilisable ({})", folder.string()), [&] {
    make_folders(folder);
    // It holds the user's mail.
    if (!restrict_to_owner(folder)) {
      log_line(
          "[démarrage] dossier des données non réservé à son propriétaire : son système de fichiers ne garde "
          "pas les droits d'accès");
    }
  });

  fs::path database = folder / store::database_name;
  if (role == Application::Role::owner) store::copy_legacy_database(database);
  return database;
}

// An undo's note names its folders where a rename took them, which only the rename's own note may still tell.
void finish_interrupted_changes(const Services& services) {
  mailbox::finish_interrupted_renames(services);
  filing::finish_interrupted_undos(services);
}

}  // namespace

Application::Application(const Environment& environment, Role role)
    : store_(prepare_database(environment.platform.folders, role), environment.clock),
      runtime_(store_, environment.clock, environment.http, environment.platform, environment.maker) {
  if (role == Role::owner) {
    best_effort("[démarrage] catégorie Important", [&] { store::ensure_important_folder(store_); });
  }
}

Application::~Application() {
  services().lifetime.cancel();
}

void Application::start_background_work() {
  auto start = [this](void (*work)(const Services&)) {
    background_.spawn([this, work] { work(services()); });
  };
  start(watcher::reminders_loop);
  start(scheduled::run_worker);
  start(finish_interrupted_changes);
  start(watcher::watch_accounts);
  start(store_watcher);
  start(agents::refresh_connections);
  remove_signal_leftovers(services().platform.folders);
  dictation::remove_unfinished_installation(services());
  dictation::remove_abandoned_recordings(services());
  telegram::start_polling(services());
}

}  // namespace plivet
