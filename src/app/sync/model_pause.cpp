#include "app/sync/model_pause.hpp"

#include "ai/error.hpp"
#include "app/store/settings.hpp"

namespace plivet::sync {

std::optional<Instant> ai_paused_until(const Services& services, std::string_view provider_id) {
  using std::chrono::floor;
  // Read as one, or a pause of another provider written in between would hold this one's passages.
  const auto pause = best_effort([&] {
    return services.store.snapshot([&] {
      return std::pair(store::get_setting<std::string>(services.store, store::keys::ai_paused_provider),
                       store::get_setting<int64_t>(services.store, store::keys::ai_paused_until));
    });
  });
  if (!pause) return std::nullopt;
  // A pause written without its provider holds for all of them.
  const auto& [paused, until] = *pause;
  if (paused && *paused != provider_id) return std::nullopt;

  const std::chrono::sys_time<Duration> end{Duration(until.value_or(0))};
  if (end <= floor<Duration>(services.clock.now()) || end > floor<Duration>(Instant::max())) {
    return std::nullopt;
  }
  // A pause stored before resets were checked may lie years ahead.
  return ai::credible_reset(end, services.clock);
}

void pause_ai_until(const Services& services, std::string_view provider_id, std::optional<Instant> end) {
  const auto since_epoch = end.value_or(services.clock.now() + 1h).time_since_epoch();
  best_effort([&] {
    services.store.transaction([&] {
      store::set_setting(services.store, store::keys::ai_paused_until,
                         std::chrono::floor<Duration>(since_epoch).count());
      store::set_setting(services.store, store::keys::ai_paused_provider, provider_id);
    });
  });
}

}  // namespace plivet::sync
