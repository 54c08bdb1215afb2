#pragma once

#include "app/bridge/dispatcher.hpp"
#include "app/desktop/quit_handshake.hpp"
#include "app/store/store.hpp"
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
  // Runs a request that the page makes as it starts while the page still loads. The page's own request takes
  // that answer if nothing in the store has changed since it was read, and is run afresh otherwise.
  void prepare(std::string_view command, std::string arguments);
  // Returns once every request, and every one prepared, is answered.
  void wait_idle() { dispatcher_.wait_idle(); }

 private:
  // A reply on its way: the answer itself or, for a long one, its name and the script that hands it over.
  struct Outgoing {
    bool ok;
    std::string reply;
    std::optional<std::string> script;
  };
  struct Asker {
    platform::Reply reply;
    uint64_t page;
  };
  struct Prepared {
    uint64_t number;
    std::string command;
    std::string arguments;
    Store::Revision revision;  // before it was read
    std::optional<Outgoing> outgoing;
    Instant read_at;
    std::optional<Asker> waiting;  // the page's request, when it came before the answer was read
  };

  bridge::Commands page_commands();
  void page_listens();
  Outgoing outgoing(bridge::Answer answer);
  void send(Outgoing outgoing, const platform::Reply& reply, uint64_t page);
  void run(std::string_view command, std::string arguments, platform::Reply reply, uint64_t page);
  bool answer_if_prepared(std::string_view command, std::string_view arguments, const platform::Reply& reply,
                          uint64_t page);
  void prepared_read(uint64_t number, bridge::Answer answer);

  struct Page {
    bool listening = false;
    std::optional<std::string> mail_to_open;  // the payload of its `open-mail`
    // Pages loaded before it. A long answer to a page that has gone is handed to none.
    uint64_t loaded_before = 0;
  };

  platform::Shell& shell_;
  Store& store_;
  std::string token_;
  QuitHandshake& quit_;
  Guarded<Page> page_;
  Guarded<std::vector<Prepared>> prepared_;
  uint64_t prepared_count_ = 0;
  bridge::Dispatcher dispatcher_;
};

}  // namespace plivet::desktop
