#pragma once

#include <deque>

#include "base/tasks.hpp"
#include "support/http_peer.hpp"

namespace plivet::test {

struct TestApp;

struct ModelRequest {
  struct Mail {
    int id = 0;
    std::string subject;
    std::string text;  // all that stands between its tags
  };

  std::string system;
  std::string user;  // the last message
  std::string body;  // the whole request, as JSON

  // The mails of a sorting or labelling batch.
  std::vector<Mail> mails() const;
};

// What the model is to say of the mails whose subject holds a text.
struct Opinion {
  std::string subject;
  std::string category;
  std::string importance = "normal";
  bool needs_reply = false;
};

// A language model behind the default provider, "openrouter_free". Until it is told what to say it answers
// 500.
class ScriptedModel {
 public:
  using Script = std::function<HttpResponse(const ModelRequest&)>;

  static constexpr const char* provider_id = "openrouter_free";
  static constexpr const char* name = "scripted-model";

  // Also puts the provider's key in the keyring.
  explicit ScriptedModel(TestApp& app);
  explicit ScriptedModel(HttpPeer& web);

  void always(Script script);
  void always(HttpResponse response);
  // Queued responses are used up first, one for each request.
  void once(HttpResponse response);

  std::vector<ModelRequest> requests() const { return state_->copy().requests; }

  static HttpResponse says(std::string_view text);
  // Stopped at the token limit.
  static HttpResponse says_cut_short(std::string_view text);
  static HttpResponse quota_spent(std::optional<Instant> reset = std::nullopt);
  // Gives each mail of a batch the first opinion that fits (an empty subject fits all), or leaves it out. In
  // a labelling batch the categories are "c1", "c2" and so on.
  static Script sorts(std::vector<Opinion> opinions);

 private:
  struct State {
    Script script;
    std::deque<HttpResponse> queued;
    std::vector<ModelRequest> requests;
  };
  // Shared with the peer's route, which may outlive this object.
  std::shared_ptr<Guarded<State>> state_ = std::make_shared<Guarded<State>>();
};

}  // namespace plivet::test
