#include "app/watcher/toast.hpp"

#include "app/filing/filing.hpp"
#include "app/remote/numbering.hpp"
#include "app/store/decisions.hpp"
#include "app/store/folders.hpp"
#include "app/store/listing.hpp"
#include "app/store/settings.hpp"
#include "app/sync/passage.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::toast {
namespace {

struct OpenMail {
  std::string account_id;
  uint32_t uid = 0;
};
PLIVET_RECORD(OpenMail, account_id, uid)

// The default one, else any of that name.
std::optional<std::string> important_folder_id(Store& store) {
  const auto folders = best_effort([&] { return store::list_folders(store); });
  if (!folders) return std::nullopt;
  const LocalFolder* found =
      find_by(*folders, &LocalFolder::id, store::get_text_setting(store, store::keys::important_folder));
  if (!found) {
    found = find_first(*folders, [](const LocalFolder& folder) {
      return text::equals_ignore_ascii_case(text::trim(folder.name), "important");
    });
  }
  return found ? std::optional(found->id) : std::nullopt;
}

// Keeps the rest of what the user chose for the mail. A mail gone from the inbox, or with its account, takes
// no choice: the mail that its UID names later would be sorted by it.
void choose_folder(Store& store, const MailRef& mail, const std::string& folder_id) {
  store.transaction([&] {
    Choice choice = value_or_fail(store::find_mail_row(store, mail.account_id, inbox_folder, mail.uid),
                                  "mail introuvable : il a peut-être déjà été déplacé")
                        .choice;
    choice.folder_id = folder_id;
    store::set_mail_choice(store, mail.account_id, mail.uid, choice);
  });
}

// A button is pressed away from the window: its failure is told there too, not only in the log.
template <class Step>
void act_or_tell(const Services& services, std::string_view label, std::string_view undone, Step&& step) {
  try {
    step();
  } catch (const std::exception& error) {
    log_line("[notification] {} : {}", label, error.what());
    best_effort("[notification]", [&] {
      services.platform.notifier.show(
          {.title = "Plivet", .body = fmt::format("{} ({}).", undone, error.what())});
    });
  }
  sync::emit_inbox_updated(services);
}

void file_as_important(const Services& services, const MailRef& mail) {
  act_or_tell(services, "Important", "Le mail n'a pas été rangé dans Important", [&] {
    // The user may have removed it since the notification offered it.
    const std::string folder_id =
        value_or_fail(important_folder_id(services.store), "la catégorie Important n'existe plus");
    choose_folder(services.store, mail, folder_id);
  });
}

void open_mail(const Services& services, const MailRef& mail) {
  services.platform.window.raise();
  services.emit("open-mail", OpenMail{mail.account_id, mail.uid});
}

void trash_from_toast(const Services& services, const MailRef& mail) {
  act_or_tell(services, "corbeille", "Le mail n'a pas été mis à la corbeille",
              [&] { filing::move_to_trash(services, mail.account_id, {mail.uid}, inbox_folder); });
}

using Action = void (*)(const Services&, const MailRef&);

// A notification can stay on show for longer than its UID names the mail.
void press(const Services& services, const MailRef& mail, Action action) {
  if (!remote::is_current(services.store, mail)) return services.platform.window.raise();
  action(services, mail);
}

void add_actions(const Services& services, const MailRef& mail, platform::Notification& notification) {
  // Buttons are pressed on the window's thread, which must not wait.
  auto as_task = [&](Action action) {
    return [services, mail, action] { services.tasks.spawn([=] { press(services, mail, action); }); };
  };
  if (important_folder_id(services.store)) {
    notification.buttons.push_back({"Ranger dans Important", as_task(file_as_important)});
  }
  notification.buttons.push_back({"Ouvrir", as_task(open_mail)});
  notification.buttons.push_back({"Corbeille", as_task(trash_from_toast)});
  notification.on_click = as_task(open_mail);
}

}  // namespace

void show_mail_toast(const Services& services, std::string title, std::string text,
                     const std::optional<MailRef>& mail) {
  platform::Notification notification{.title = std::move(title), .body = std::move(text)};
  if (mail) {
    add_actions(services, *mail, notification);
  } else {
    notification.on_click = [&window = services.platform.window] { window.raise(); };
  }
  try {
    services.platform.notifier.show(std::move(notification));
  } catch (const std::exception& error) {
    log_line("[notification] {}", error.what());
  }
}

std::string subject_line(std::string_view subject) {
  return std::string(text::is_blank(subject) ? "(sans objet)" : subject);
}

}  // namespace plivet::toast
