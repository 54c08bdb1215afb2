#include "ai/protocols.hpp"

#include "ai/answers.hpp"
#include "base/json_value.hpp"
#include "base/maker.hpp"
#include "base/text.hpp"

namespace plivet::ai {
namespace {

constexpr Duration request_limit = 90s;
constexpr std::size_t quoted_answer_chars = 300;
// Anything shorter could be a word of the refusal itself.
constexpr std::size_t shortest_real_key = 16;

// OpenRouter repeats its rate-limit headers in the body, the reset in milliseconds as a number or a text.
std::optional<Instant> quota_reset(std::string_view body) {
  constexpr int64_t end_of_year_9999 = 253'402'300'799'999;
  json::Value error = json::try_read<json::Value>(body).value_or(nullptr);
  const json::Value& reset = json::at(error, "/error/metadata/headers/X-RateLimit-Reset");
  auto milliseconds = parse_whole_number(reset.is_string() ? reset.get<std::string>() : json::write(reset));
  if (!milliseconds || *milliseconds > end_of_year_9999 || *milliseconds < -end_of_year_9999) {
    return std::nullopt;
  }
  return Instant(Duration(*milliseconds));
}

// A refusal may repeat the key, and its words go on to the page, the log, agents and Telegram.
std::string without_key(const Endpoint& endpoint, std::string_view words) {
  if (!endpoint.key || endpoint.key->size() < shortest_real_key) return std::string(words);
  return text::replace_all(words, *endpoint.key, "***");
}

void check_response(const Endpoint& endpoint, const HttpResponse& response) {
  if (response.ok()) return;
  std::string body = without_key(endpoint, text::to_valid_utf8(response.body));
  if (response.status == 429 &&
      text::contains_any(text::lower(body), {"per-day", "per day", "daily", "quota"})) {
    throw AiError::rate_limited(endpoint.config.id, quota_reset(body), endpoint.network.clock);
  }
  throw AiError::status(response.status, body);
}

}  // namespace

std::string Endpoint::first_model_or(std::string_view fallback) const {
  return config.models.empty() ? std::string(fallback) : config.models.front();
}

json::Value Endpoint::post(std::string_view path, std::vector<HttpHeader> headers,
                           const json::Value& body) const {
  headers.push_back({"Content-Type", "application/json"});
  headers.push_back({"User-Agent", user_agent()});
  HttpRequest request{.method = "POST",
                      .url = fmt::format("{}/{}", text::trim_chars(config.base_url, U"/"), path),
                      .headers = std::move(headers),
                      .body = json::write(body)};
  try {
    HttpResponse response = network.http.send(std::move(request), network.deadline.within(request_limit));
    check_response(*this, response);
    return json::read<json::Value>(response.body);
  } catch (const HttpError& error) {
    throw AiError::network(error.what());
  } catch (const json::ReadError&) {
    // A page of a proxy or a portal, most often: the JSON reader's English words would tell the user nothing.
    throw AiError::network("réponse illisible");
  }
}

void Endpoint::refuse_answer(const json::Value& answer) const {
  throw AiError::unexpected(text::first_chars(without_key(*this, json::write(answer)), quoted_answer_chars));
}

std::string Endpoint::joined_blocks(const json::Value& answer, std::string_view pointer) const {
  std::string joined;
  if (const json::Value& blocks = json::at(answer, pointer); blocks.is_array()) {
    for (const json::Value& block : blocks) joined += json::text_at(block, "/text").value_or("");
  }
  if (joined.empty()) refuse_answer(answer);
  return joined;
}

}  // namespace plivet::ai
