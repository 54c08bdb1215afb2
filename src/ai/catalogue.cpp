#include "ai/catalogue.hpp"

#include "ai/protocols.hpp"
#include "base/addresses.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::ai {
namespace {

ProviderConfig entry(std::string id, std::string label, std::string_view base_url,
                     std::vector<std::string> models, ProviderKind kind = ProviderKind::open_ai_compatible) {
  return {std::move(id), std::move(label), kind, std::string(base_url), std::move(models)};
}

ProviderConfig keyless(ProviderConfig config) {
  config.requires_key = false;
  return config;
}

class HttpProvider final : public Provider {
 public:
  explicit HttpProvider(Endpoint endpoint) : endpoint_(std::move(endpoint)) {}

  const std::string& label() const override { return endpoint_.config.label; }

  Completion complete(const ChatRequest& request) const override {
    if (endpoint_.config.kind == ProviderKind::anthropic) return ask_anthropic(endpoint_, request);
    if (endpoint_.config.kind == ProviderKind::gemini) return ask_gemini(endpoint_, request);
    return ask_openai_compatible(endpoint_, request);
  }

 private:
  Endpoint endpoint_;
};

}  // namespace

const std::vector<ProviderConfig>& catalogue() {
  static const std::vector<ProviderConfig> entries = {
      entry("openrouter_free", "OpenRouter (modèles gratuits)", addresses::openrouter_api,
            {"google/gemma-4-31b-it:free", "nvidia/nemotron-3.5-super-vl:free",
             "dots-studio/dots-3-note-preview:free"}),
      entry("openrouter", "OpenRouter", addresses::openrouter_api, {"openrouter/auto"}),
      entry("openai", "OpenAI", addresses::openai_api, {"gpt-5-mini"}),
      entry("mistral", "Mistral", addresses::mistral_api, {"mistral-small-latest"}),
      entry("mammouth", "Mammouth AI", addresses::mammouth_api,
            {"gpt-5.4-mini", "claude-haiku-5-5", "mistral-medium-3-5"}),
      entry("inception", "Inception (Mercury)", addresses::inception_api, {"mercury-3"}),
      entry("groq", "Groq", addresses::groq_api, {"llama-3.3-70b-versatile"}),
      keyless(
          entry("local", "Modèle local (llama-server / Ollama)", addresses::local_model_api, {"lfm3:1.7b"})),
      entry("anthropic", "Anthropic (Claude)", addresses::anthropic_api, {"claude-haiku-5-5"},
            ProviderKind::anthropic),
      entry("gemini", "Google Gemini", addresses::gemini_api, {"gemini-flash-latest"}, ProviderKind::gemini),
  };
  return entries;
}

const ProviderConfig* find_provider(std::string_view id) {
  return find_by(catalogue(), &ProviderConfig::id, id);
}

std::unique_ptr<Provider> build_provider(const Network& network, ProviderConfig config,
                                         std::optional<std::string> key) {
  if (key && text::is_blank(*key)) key.reset();
  if (config.requires_key && !key) throw AiError::missing_key(config.label);
  return std::make_unique<HttpProvider>(Endpoint{network, std::move(config), std::move(key)});
}

}  // namespace plivet::ai
