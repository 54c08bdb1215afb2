#include "app/remote/chat.hpp"

#include "app/bot/linked_chat.hpp"
#include "app/services/shared_state.hpp"
#include "base/text.hpp"

namespace plivet::remote {
namespace {

constexpr std::size_t turns_kept = 14;
constexpr std::size_t chars_per_turn = 700;

void drop_old_turns(std::vector<RemoteTurn>& history, Instant now) {
  std::erase_if(history, [&](const RemoteTurn& turn) { return now - turn.at >= 12h; });
}

}  // namespace

std::optional<int64_t> send_to_chat(const Services& services, std::string_view text) {
  const auto sent = telegram::send_to_linked_chat(services, text);
  if (sent) remember_turn(services, /*from_user=*/false, text);
  return sent;
}

void remember_turn(const Services& services, bool from_user, std::string_view text) {
  std::string kept(text::first_chars(text::trim(text), chars_per_turn));
  if (text::char_count(kept) == chars_per_turn) kept += "…";

  const Instant now = services.clock.now();
  auto history = services.state.remote.history.lock();
  drop_old_turns(*history, now);
  history->push_back({now, from_user, std::move(kept)});
  if (history->size() > turns_kept) history->erase(history->begin());
}

std::string conversation_text(const Services& services) {
  std::vector<RemoteTurn> history = services.state.remote.history.copy();
  drop_old_turns(history, services.clock.now());
  const TimeZone zone = services.clock.zone();
  std::vector<std::string> lines;
  // Plivet's turns hold cards and replies written from mails: on one line each, none can pass for the user.
  for (const RemoteTurn& turn : history) {
    lines.push_back(fmt::format("[{}] {} : {}", format_time("%H:%M", zone.to_local(turn.at)),
                                turn.from_user ? "Lui" : "Toi (Plivet)", text::collapse_spaces(turn.text)));
  }
  return text::join(lines, "\n");
}

}  // namespace plivet::remote
