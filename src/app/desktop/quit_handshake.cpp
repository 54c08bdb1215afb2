#include "app/desktop/quit_handshake.hpp"

#include "app/services/shared_state.hpp"

namespace plivet::desktop {

// No page will answer for the one that was told of a quit.
void QuitHandshake::page_gone() {
  auto state = state_.lock();
  state->listening = false;
  for (const auto& [quit, answer] : state->waiting) {
    if (answer.ready) answer.ready->cancel();
  }
}

void QuitHandshake::page_listens() {
  state_.lock()->listening = true;
}

void QuitHandshake::page_ready(int quit, bool unsent) {
  auto state = state_.lock();
  if (auto found = state->waiting.find(quit); found != state->waiting.end()) {
    found->second.answered = true;
    found->second.unsent = unsent;
    if (found->second.ready) found->second.ready->cancel();
  }
}

bool QuitHandshake::await_answer(int quit, const Deadline& ready) {
  auto settled = [&](const State& state) { return state.waiting.at(quit).answered || !state.listening; };
  {
    auto state = state_.lock();
    if (settled(*state)) return true;
    state->waiting.at(quit).ready.emplace(ready);
  }
  ready.wait();
  return settled(*state_.lock());
}

bool QuitHandshake::let_page_finish(const Services& services, Duration patience) {
  int quit = 0;
  {
    auto state = state_.lock();
    if (!state->listening) return true;
    quit = state->asked++;
    state->waiting.emplace(quit, Answer{});
  }
  services.emit("quitting", quit);
  // A send that the page began may take longer than the page is given, and fail only then: its answer is
  // awaited once the mail on its way has gone, which its own time limit bounds.
  bool settled = await_answer(quit, services.lifetime.within(patience));
  if (!settled && services.state.outbox.holds_mail()) {
    services.state.outbox.drain(services.lifetime);
    settled = await_answer(quit, services.lifetime.within(patience));
  }
  const bool unsent = state_.lock()->waiting.extract(quit).mapped().unsent;
  // A page that still waits for a send which the outbox has stopped waiting for would lose that mail with the
  // process: it has neither left nor been kept.
  return !unsent && (settled || !services.state.outbox.holds_mail());
}

}  // namespace plivet::desktop
