#pragma once

#include "app/bridge/dispatcher.hpp"
#include "platform/shell.hpp"

namespace plivet::desktop {

// Carries the page's requests to the commands and to the few operations of the shell that it may use.
//
// Every frame of every page can post a message. Only a request that starts with this run's random token is
// answered, and only the top frame of our own origin is given the script that holds it.
class PageBridge {
 public:
  PageBridge(platform::Shell& shell, const Services& services, std::string token);

  static std::string new_token();
  static std::string script(std::string_view token);

  // A message is three lines: the token, the command's name and its arguments.
  void receive(std::string_view message, platform::Reply reply);

 private:
  std::string token_;
  bridge::Dispatcher dispatcher_;
};

}  // namespace plivet::desktop
