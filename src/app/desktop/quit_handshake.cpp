#include "app/desktop/quit_handshake.hpp"

namespace plivet::desktop {

// No page will answer for the one that was told of a quit.
void QuitHandshake::page_gone() {
  auto state = state_.lock();
  state->listening = false;
  for (const auto& [quit, ready] : state->waiting) ready.cancel();
}

void QuitHandshake::page_listens() {
  state_.lock()->listening = true;
}

void QuitHandshake::page_ready(int quit) {
  auto state = state_.lock();
  if (auto found = state->waiting.find(quit); found != state->waiting.end()) found->second.cancel();
}

void QuitHandshake::let_page_finish(const Services& services, Duration patience) {
  const Deadline ready = services.lifetime.within(patience);
  int quit = 0;
  {
    auto state = state_.lock();
    if (!state->listening) return;
    quit = state->asked++;
    state->waiting.emplace(quit, ready);
  }
  services.emit("quitting", quit);
  ready.wait();
  state_.lock()->waiting.erase(quit);
}

}  // namespace plivet::desktop
