#include "app/desktop/quit_handshake.hpp"

namespace plivet::desktop {

// No page will answer for the one that was told of a quit.
void QuitHandshake::page_gone() {
  auto state = state_.lock();
  state->listening = false;
  for (const auto& [quit, answer] : state->waiting) answer.ready.cancel();
}

void QuitHandshake::page_listens() {
  state_.lock()->listening = true;
}

void QuitHandshake::page_ready(int quit, bool unsent) {
  auto state = state_.lock();
  if (auto found = state->waiting.find(quit); found != state->waiting.end()) {
    found->second.unsent = unsent;
    found->second.ready.cancel();
  }
}

bool QuitHandshake::let_page_finish(const Services& services, Duration patience) {
  const Deadline ready = services.lifetime.within(patience);
  int quit = 0;
  {
    auto state = state_.lock();
    if (!state->listening) return true;
    quit = state->asked++;
    state->waiting.emplace(quit, Answer{ready});
  }
  services.emit("quitting", quit);
  ready.wait();
  return !state_.lock()->waiting.extract(quit).mapped().unsent;
}

}  // namespace plivet::desktop
