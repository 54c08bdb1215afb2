#include "app/desktop/desktop.hpp"

#include <atomic>

#include "app/desktop/navigation.hpp"
#include "app/desktop/page_bridge.hpp"
#include "app/services/shared_state.hpp"
#include "app/store/accounts.hpp"
#include "app/store/identity.hpp"
#include "app/store/settings.hpp"

namespace plivet::desktop {
namespace {

constexpr const char* product_name = "Plivet";
// As many as the page's inbox lists.
constexpr uint32_t inbox_rows = 5000;

struct ClickedLink {
  std::string url;
};
PLIVET_RECORD(ClickedLink, url)

// The page's list waits for nothing else, and the page asks for it as soon as its script has run.
void prepare_inbox(PageBridge& bridge, Store& store) {
  best_effort([&] {
    for (const AccountConfig& account : store::list_accounts(store)) {
      bridge.prepare("list_messages",
                     fmt::format(R"({{"accountId":{},"limit":{}}})", json::write(account.id), inbox_rows));
    }
  });
}

void explain_tray_once(const Services& services) {
  if (store::get_bool_setting(services.store, store::keys::tray_noticed)) return;
  best_effort([&] { store::set_setting(services.store, store::keys::tray_noticed, true); });
  try {
    services.platform.notifier.show({
        .title = "Plivet continue de trier tes mails",
        .body = "Il est en bas à droite, près de l'horloge. Clic droit sur son icône pour le quitter.",
    });
  } catch (const Error& error) {
    log_line("[zone de notification] {}", error.what());
  }
}

// The environment's platform, but for its window.
platform::Platform with_window(const platform::Platform& platform, platform::Window& window) {
  return {platform.folders,  platform.registry, platform.machine, platform.keyring,
          platform.notifier, platform.opener,   window,           platform.installer};
}

// The window comes first, so that the page loads while the store opens. No handler runs before `run`.
class Desktop : private platform::Window {
 public:
  Desktop(platform::Shell& shell, const Environment& environment, const Frontend& frontend)
      : shell_(shell), environment_(environment), frontend_(frontend) {
    // A session that ends, or a `kill`, quits as the user does.
    shell_.on_end_request([this] { quit(); });
    open_window();
    show_tray();
    application_.emplace(owner_environment_, Application::Role::owner);
    bridge_.emplace(shell, application_->services(), token_, quit_handshake_);
    prepare_inbox(*bridge_, application_->services().store);
    application_->start_background_work();
  }

  // Also calls off a quit that is still waiting, and gives a page that kept ending one more start. The tray,
  // a second start and a notification's buttons all bring the window up through it.
  void raise() override {
    quitting_ = false;
    if (auto losses = page_losses_.lock(); losses->size() >= most_page_losses) {
      losses->clear();
      shell_.reload();
    }
    shell_.raise();
  }

 private:
  // The background work that emits starts once the bridge is there.
  void emit(std::string_view event, std::string payload) override {
    bridge_->emit(event, std::move(payload));
  }

  platform::WindowSettings window_settings() const {
    const auto& local_data = environment_.platform.folders.local_data;
    return {
        .title = product_name,
        .size = {1200, 800},
        .minimum_size = {900, 600},
        .icon = icon_,
        .scheme = own_scheme,
        .origin = std::string(frontend_.origin),
        .script = PageBridge::script(token_),
        .storage_folder = local_data ? std::optional(*local_data / store::app_id / "webview") : std::nullopt,
    };
  }

  platform::WindowHandlers window_handlers() {
    platform::Opener& opener = environment_.platform.opener;
    return {
        .serve = [this](std::string_view path) { return frontend_.serve(path); },
        .may_load = [&opener](const std::string& url) { return navigation_filter(opener, url); },
        // The page cannot hear clicks in a mail's frame, and it must check such a link before it is opened.
        .on_window_link =
            [this](const std::string& url) { services().emit("link-clicked", ClickedLink{url}); },
        .on_window_script = [&opener](const std::string& url) { open_external(opener, url); },
        .on_message = [this](std::string_view message,
                             platform::Reply reply) { bridge_->receive(message, std::move(reply)); },
        .on_close_request = [this] { close_to_tray(); },
        .on_page_gone = [this](const std::string& cause) { page_gone(cause); },
        .on_new_page = [this] { bridge_->page_gone(); },
    };
  }

  void open_window() {
    constexpr int attempts = 16;
    for (int attempt = 1; attempt < attempts; ++attempt) {
      auto open = [&] { shell_.open_window(window_settings(), window_handlers()); };
      if (best_effort(fmt::format("[fenêtre] essai {}", attempt), open)) return;
      Deadline(environment_.clock).sleep(800ms);
    }
    shell_.open_window(window_settings(), window_handlers());
  }

  void show_tray() {
    auto open = [this] { raise(); };
    shell_.show_tray({
        .title = product_name,
        .tooltip = "Plivet — trie tes mails tant que l'ordinateur est allumé",
        .icon = icon_,
        .on_click = open,
        .menu = {{"Ouvrir Plivet", open}, {"Quitter Plivet", [this] { quit(); }}},
    });
  }

  void close_to_tray() {
    // Without an icon, a hidden Plivet could not be quit.
    if (!shell_.tray_is_shown()) return quit();
    shell_.hide();
    services().tasks.spawn([services = services()] { explain_tray_once(services); });
  }

  // A page that crashes as soon as it is shown would otherwise be loaded forever.
  void page_gone(const std::string& cause) {
    constexpr auto span = 1min;
    bridge_->page_gone();
    const Instant now = environment_.clock.now();
    auto losses = page_losses_.lock();
    std::erase_if(*losses, [&](Instant lost) { return now - lost >= span; });
    losses->push_back(now);
    if (losses->size() >= most_page_losses) {
      return log_line("[fenêtre] page arrêtée ({}), la {}e fois en une minute : plus rechargée", cause,
                      most_page_losses);
    }
    log_line("[fenêtre] page arrêtée ({}) : rechargée", cause);
    shell_.reload();
  }

  // The window goes at once; the process stays for the mail that the user has sent. Mail that could not leave
  // brings the window back, where its composer says why.
  void quit() {
    shell_.hide();
    quitting_ = true;
    services().tasks.spawn([this] {
      // A page that listens and does not answer is waited for briefly.
      constexpr auto patience = 3s;
      if (!quit_handshake_.let_page_finish(services(), patience)) {
        quitting_ = false;
        return shell_.raise();
      }
      services().state.outbox.drain(services().lifetime);
      if (quitting_) shell_.quit();
    });
  }

  const Services& services() const { return application_->services(); }

  platform::Shell& shell_;
  const Environment& environment_;
  const platform::Platform platform_ = with_window(environment_.platform, *this);
  const Environment owner_environment_{environment_.clock, environment_.http, platform_, environment_.maker};
  const Frontend& frontend_;
  const std::string icon_ = frontend_.file("/icon.png").value_or("");
  const std::string token_ = PageBridge::new_token();
  std::atomic<bool> quitting_ = false;
  static constexpr std::size_t most_page_losses = 3;
  Guarded<std::vector<Instant>> page_losses_;  // when the page's process ended lately
  QuitHandshake quit_handshake_;
  std::optional<Application> application_;
  std::optional<PageBridge> bridge_;
};

}  // namespace

void run_app(platform::Shell& shell, const Environment& environment, const Frontend& frontend) {
  std::optional<Desktop> desktop;
  if (!shell.become_only_instance(store::app_id, [&desktop] { desktop.value().raise(); })) return;
  desktop.emplace(shell, environment, frontend);
  shell.run();
  // Every other change is in the database already, and waiting for a task, or a keyring's prompt, could take
  // minutes.
  std::_Exit(0);
}

}  // namespace plivet::desktop
