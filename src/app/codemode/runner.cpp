#include "app/codemode/runner.hpp"

#include <pthread.h>

#include "app/codemode/sandbox.hpp"
#include "base/json_value.hpp"
#include "base/text.hpp"

namespace plivet::codemode {
namespace {

constexpr std::chrono::seconds time_limit = 180s;
constexpr std::size_t most_program_bytes = 100'000;
constexpr int most_calls = 300;
constexpr std::size_t most_answer_chars = 60'000;
// What a program hands over lies outside the engine's memory limit, and reading it as JSON takes many times
// its size.
constexpr std::size_t most_argument_bytes = 1 << 20;

// Runs a program, which is not waited for: it may be stuck where the engine cannot be stopped.
class ScriptThread {
 public:
  explicit ScriptThread(std::string_view program) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    OnExit destroy([&] { pthread_attr_destroy(&attributes); });
    pthread_attr_setstacksize(&attributes, thread_stack_bytes);

    auto job = std::make_unique<Job>(Job{std::string(program), channel_});
    if (int error = pthread_create(&thread_, &attributes, run, job.get())) {
      fail("bac à sable indisponible : {}", std::generic_category().message(error));
    }
    std::ignore = job.release();
  }
  ScriptThread(const ScriptThread&) = delete;
  ScriptThread& operator=(const ScriptThread&) = delete;

  ~ScriptThread() {
    channel_->close();
    if (!channel_->while_running([this] { abandon(); })) pthread_join(thread_, nullptr);
  }

  Channel& channel() { return *channel_; }

 private:
  struct Job {
    std::string program;
    std::shared_ptr<Channel> channel;
  };

  // Should it never end, it gets only the time that nothing else wants.
  void abandon() {
    const sched_param none{};
    pthread_setschedparam(thread_, SCHED_IDLE, &none);
    pthread_detach(thread_);
  }

  static void* run(void* given) {
    const std::unique_ptr<Job> job(static_cast<Job*>(given));
    pthread_setname_np(pthread_self(), "plivet-code");
    job->channel->finish(best_effort([&] {
                           return run_program(job->program, *job->channel);
                         }).value_or(CodeReply{"le programme s'est arrêté sans réponse.", true}));
    return nullptr;
  }

  std::shared_ptr<Channel> channel_ = std::make_shared<Channel>();
  pthread_t thread_{};
};

CodeReply run_tool_call(const Services& services, const CodeCall& call, const Toolbox& tools) {
  if (is_code_tool(call.name)) return {"un programme ne lance pas un autre programme.", true, false};
  if (call.arguments.size() > most_argument_bytes) {
    return {fmt::format("arguments trop longs pour un appel ({} octets, {} au plus) : découpe le travail.",
                        call.arguments.size(), most_argument_bytes),
            true, false};
  }
  // JavaScript writes 1e20 with all its digits.
  std::optional<json::Value> arguments = json::try_read_wide(call.arguments);
  // Left as they are, arguments that cannot be read are refused by the tool instead of being dropped.
  if (!arguments) return tools.call(services, call.name, {call.arguments});
  // A null format is an absent one, which the tool would take for markdown.
  if (arguments->is_object() && tools.json_tools.contains(call.name) &&
      json::at(*arguments, "/response_format").is_null())
    (*arguments)["response_format"] = "json";
  return tools.call(services, call.name, {json::write(*arguments)});
}

struct Served {
  int calls = 0;
  // Each call that may have changed something: its rank among the calls, its tool, and "en erreur" if it
  // failed.
  std::vector<std::string> acting;
};

Served serve_calls(const Services& services, Channel& channel, const Toolbox& tools) {
  Subscription closer = services.lifetime.on_expiry([&] { channel.close(); });
  Served served;
  while (std::optional<CodeCall> call = channel.next_call()) {
    if (served.calls < most_calls) {
      ++served.calls;
      const CodeReply reply = run_tool_call(services, *call, tools);
      if (reply.started && tools.acting_tools.contains(call->name)) {
        served.acting.push_back(
            fmt::format("appel {} ({}{})", served.calls, call->name, reply.is_error ? ", en erreur" : ""));
      }
      channel.reply(reply);
    } else {
      channel.reply(
          {fmt::format("trop d'appels à Plivet dans un même programme ({} au plus) : découpe le travail.",
                       most_calls),
           true});
    }
  }
  return served;
}

// A failed program may already have sent or moved mail: the agent must know before running it again.
std::string acting_calls(const Served& served) {
  if (served.acting.empty()) return "";
  return fmt::format("\n\nDéjà servis avant l'échec, à ne pas refaire : {}.",
                     text::join(served.acting, ", "));
}

std::string cut_to_size(std::string answer) {
  const std::size_t kept = text::first_chars(answer, most_answer_chars).size();
  if (kept == answer.size()) return answer;
  return answer.substr(0, kept) +
         "\n\n[… résultat tronqué : renvoie moins de données, par exemple un résumé ou un compte]";
}

}  // namespace

bool is_code_tool(std::string_view name) {
  return name == "plivet_run_code" || name == "plivet_code_api";
}

std::string run_code(const Services& services, std::string_view program, const Toolbox& tools) {
  if (text::is_blank(program)) fail("code vide : écris un programme JavaScript qui se termine par return.");
  if (program.size() > most_program_bytes) {
    fail("programme trop long ({} caractères, {} au plus).", program.size(), most_program_bytes);
  }

  const Services bounded = services.within(time_limit);
  ScriptThread script(program);
  const Served served = serve_calls(bounded, script.channel(), tools);

  const std::optional<CodeReply> result = script.channel().result();
  const std::string journal = script.channel().journal();
  if (!result || (result->is_error && bounded.lifetime.expired())) {
    const std::string cause = services.lifetime.expired()
                                  ? "Plivet se ferme"
                                  : fmt::format("plus de {} secondes", time_limit.count());
    fail("programme arrêté : {}.{}{}", cause, acting_calls(served), journal);
  }
  if (result->is_error) fail("{}{}{}", cut_to_size(result->text), acting_calls(served), journal);
  return cut_to_size(fmt::format("{}{}\n\n[{} appel(s) à Plivet]", result->text, journal, served.calls));
}

}  // namespace plivet::codemode
