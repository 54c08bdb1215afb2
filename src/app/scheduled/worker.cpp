#include "app/scheduled/worker.hpp"

#include "app/scheduled/scheduling.hpp"
#include "app/services/shared_state.hpp"
#include "app/store/scheduled_sends.hpp"
#include "app/store/settings.hpp"
#include "mail/smtp/transport.hpp"

namespace plivet::scheduled {
namespace {

constexpr auto check_period = 20s;
constexpr auto retry_delay = 5min;

constexpr std::string_view interrupted =
    "Plivet s'est arrêté pendant l'envoi ; le mail est peut-être parti : vérifie avant de le renvoyer";

constexpr std::string_view agents_stopped =
    "programmé par un agent, alors que l'envoi depuis un agent est désormais désactivé";

struct Failure {
  std::string text;
  bool may_have_left = false;
  bool for_the_user_only = false;
};

// Writes what became of a claimed row, once the store takes it again. Until then the claim stays, so that the
// row does not leave again; a claim still there when the program ends is given up at the next start.
void settle_later(const Services& services, int64_t id, std::function<void()> write) {
  services.tasks.spawn([services, id, write = std::move(write)] {
    auto gone = [&] { return !store::has_scheduled_send(services.store, id); };
    while (services.lifetime.sleep(check_period)) {
      if (best_effort(write) || best_effort(gone).value_or(false)) return emit_changed(services);
    }
  });
}

std::string unrecorded(int64_t id, std::string_view what) {
  return fmt::format("[programmés] {} : {}", id, what);
}

void settle(const Services& services, int64_t id, std::string_view what, const std::function<void()>& write) {
  if (!best_effort(unrecorded(id, what), write)) settle_later(services, id, write);
}

// The reader's words would be English, and quote the mail.
Job read_job(std::string_view stored) {
  try {
    return json::read<Job>(stored);
  } catch (const json::ReadError&) {
    fail("envoi programmé illisible : son enregistrement est incomplet ou abîmé");
  }
}

// Sends a claimed row, and strikes it off the list if the mail left.
std::optional<Failure> attempt(const Services& services, int64_t id, std::string_view stored_job) {
  try {
    run_job(services, read_job(stored_job));
  } catch (const smtp::UnconfirmedSend& error) {
    return Failure{error.what(), true};
  } catch (const std::exception& error) {
    return Failure{error.what()};
  }
  settle(services, id, "mail envoyé, mais resté dans la liste",
         [&store = services.store, id] { store::delete_scheduled_send(store, id); });
  return std::nullopt;
}

// Releases the row. Answers how many attempts now count against it.
int record_failure(const Services& services, int64_t id, const Failure& failure) {
  return store::record_send_failure(services.store, id, failure.text, services.clock.now() + retry_delay,
                                    failure.may_have_left || failure.for_the_user_only);
}

void notify(const Services& services, std::string body) {
  best_effort([&] {
    services.platform.notifier.show(
        {.title = "Plivet : envoi programmé en attente", .body = std::move(body)});
  });
}

// The user hears of the first failure and of the last.
void tell_user(const Services& services, const Failure& failure, int attempts) {
  if (failure.may_have_left) {
    notify(services, fmt::format("L'envoi n'a pas été confirmé ({}). Ouvre « Programmés » pour le relancer.",
                                 failure.text));
  } else if (attempts == 1) {
    notify(services,
           fmt::format("Le mail n'est pas parti ({}). Plivet réessaie dans 5 minutes.", failure.text));
  } else if (attempts >= most_send_attempts) {
    notify(services,
           fmt::format("Le mail n'est pas parti ({}). Ouvre « Programmés » pour le relancer.", failure.text));
  }
}

// Until the failure is recorded, the worker leaves the row alone.
void report(const Services& services, int64_t id, const Failure& failure) {
  log_line("[programmés] {} : {}", id, failure.text);
  auto record = [services, id, failure] { return record_failure(services, id, failure); };
  std::optional<int> attempts = best_effort(unrecorded(id, "échec non enregistré"), record);
  tell_user(services, failure, attempts.value_or(most_send_attempts));
  if (!attempts) settle_later(services, id, record);
}

// The user may have taken the right to send from agents since one planned it. Only the user can send it
// then: retried, it would leave by itself as soon as agents were let send again. A store that cannot be read
// has the mail tried again, as a failed send is, rather than given up as if agents had lost the right.
std::optional<Failure> refused_to_agents(const Services& services, const store::ClaimedSend& claimed) {
  if (!claimed.by_agent) return std::nullopt;
  try {
    if (store::read_setting<bool>(services.store, store::keys::agents_may_send).value_or(false))
      return std::nullopt;
  } catch (const std::exception& error) {
    return Failure{error.what()};
  }
  return Failure{.text = std::string(agents_stopped), .for_the_user_only = true};
}

void send_if_due(const Services& services, int64_t id) {
  const Outbox::Ticket ticket = services.state.outbox.enter();
  std::optional<store::ClaimedSend> claimed =
      store::claim_due_send(services.store, id, services.clock.now(), services.state.run_id);
  if (!claimed) return;
  std::optional<Failure> failure = refused_to_agents(services, *claimed);
  if (!failure) failure = attempt(services, id, claimed->job);
  if (failure) report(services, id, *failure);
  emit_changed(services);
}

// No other process sends scheduled mail, so a claim made by another run is that of a process that died.
bool give_up_interrupted_sends(const Services& services) {
  return best_effort("[programmés] envois interrompus", [&] {
    if (store::give_up_claimed_sends(services.store, interrupted, services.state.run_id) > 0)
      emit_changed(services);
  });
}

}  // namespace

void send_due_mail(const Services& services) {
  Outbox::Ticket between_mails;
  for (int64_t id : store::due_sends(services.store, services.clock.now())) {
    // Each ticket is taken before the last one goes, so that a quit cannot see the outbox empty between two
    // mails: either it waits for this one, or this one sees it and stays for the next start.
    between_mails = services.state.outbox.enter();
    if (services.lifetime.expired() || services.state.outbox.draining()) return;
    best_effort([&] { send_if_due(services, id); });
  }
}

void run_worker(const Services& services) {
  bool interruptions_settled = false;
  do {
    interruptions_settled = interruptions_settled || give_up_interrupted_sends(services);
    best_effort([&] { send_due_mail(services); });
  } while (services.lifetime.sleep(check_period));
}

void send_scheduled_now(const Services& services, int64_t id) {
  const Outbox::Ticket ticket = services.state.outbox.enter();
  std::optional<std::string> job =
      store::claim_send(services.store, id, services.clock.now(), services.state.run_id);
  if (!job) {
    if (store::has_scheduled_send(services.store, id)) fail("cet envoi est déjà en train de partir");
    fail("cet envoi est déjà parti");
  }
  std::optional<Failure> failure = attempt(services, id, *job);
  if (failure) {
    settle(services, id, "échec non enregistré",
           [services, id, failure = *failure] { record_failure(services, id, failure); });
  }
  emit_changed(services);
  if (failure) throw Error(failure->text);
}

}  // namespace plivet::scheduled
