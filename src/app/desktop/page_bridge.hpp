#pragma once

#include "app/bridge/dispatcher.hpp"
#include "app/desktop/quit_handshake.hpp"
#include "platform/shell.hpp"

namespace plivet::desktop {

// Carries the page's requests to the commands and to the few operations of the shell that it may use.
//
// Every frame of every page can post a message. Only a request that starts with this run's random token is
// answered, and only the top frame of our own origin is given the script that holds it.
class PageBridge {
 public:
  // The page takes its part in a quit through `quit`.
  PageBridge(platform::Shell& shell, const Services& services, std::string token, QuitHandshake& quit);

  static std::string new_token();
  static std::string script(std::string_view token);

  // A message is three lines: the token, the command's name and its arguments. The reply is the answer's JSON
  // or, for a long answer, "#" and the number under which the shell hands it over to the page.
  void receive(std::string_view message, platform::Reply reply);
  // The page has ended, or has been loaded anew: it will never answer a quit that it was told of.
  void page_gone();
  // A page hears events only once its scripts have run. The mail that a notification asks to open while the
  // page loads anew is opened then, rather than lost; the other events find it loading what they announce.
  void emit(std::string_view event, std::string payload);

 private:
  bridge::Commands page_commands();
  void page_listens();
  std::string hand_over_if_long(std::string answer);

  struct Page {
    bool listening = false;
    std::optional<std::string> mail_to_open;  // the payload of its `open-mail`
  };

  platform::Shell& shell_;
  std::string token_;
  QuitHandshake& quit_;
  Guarded<Page> page_;
  bridge::Dispatcher dispatcher_;
};

}  // namespace plivet::desktop
