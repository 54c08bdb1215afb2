#pragma once

#include <map>

#include "app/services/services.hpp"

namespace plivet::desktop {

// After Send, the page holds a mail back for a few seconds so that it can be called off. At a quit it is told
// to send such mail at once, and answers once the sends have answered, saying whether a mail could not leave.
//
// A page says that it listens once its scripts have run. Until then, or once it is gone (its process ended,
// or it was loaded anew), it has no mail to hold back and nothing is asked of it.
class QuitHandshake {
 public:
  void page_gone();
  void page_listens();
  // The page's answer to the `quitting` event of that number.
  void page_ready(int quit, bool unsent);

  // Emits `quitting` to a page that listens, and waits for its answer for at most `patience`, or until the
  // mail on its way has gone and `patience` again. Answers false when the page still holds mail that the user
  // sent, or still waits for a send that has not ended, so that the quit is called off rather than lose it.
  bool let_page_finish(const Services& services, Duration patience);

 private:
  struct Answer {
    std::optional<Deadline> ready;
    bool answered = false;
    bool unsent = false;
  };
  // Answers whether the page has answered, or is gone, by the time `ready` has passed.
  bool await_answer(int quit, const Deadline& ready);

  struct State {
    bool listening = false;
    int asked = 0;
    std::map<int, Answer> waiting;
  };
  Guarded<State> state_;
};

}  // namespace plivet::desktop
