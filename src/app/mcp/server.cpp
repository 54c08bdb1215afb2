#include "app/mcp/server.hpp"

#include <istream>
#include <ostream>
#include <utility>

#include "app/mcp/texts.hpp"
#include "app/tools/executor.hpp"
#include "base/json_value.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::mcp {
namespace {

using json::Value;

// The first is the default.
constexpr std::string_view protocol_versions[] = {"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};
constexpr std::string_view setup_prompt = "configurer_plivet";

// A request that the protocol itself turns down. A tool's failure is not one: it is a result.
class Refusal : public Error {
 public:
  enum Code { not_json = -32700, unknown_method = -32601, bad_params = -32602 };
  Refusal(Code code, const std::string& text) : Error(text), code(code) {}
  Code code;
};

Value initialize_result(const Value& params) {
  const std::string asked = json::text_at(params, "/protocolVersion").value_or("");
  const Value fixed_list{{"listChanged", false}};
  return {
      {"protocolVersion", contains(protocol_versions, asked) ? asked : protocol_versions[0]},
      {"capabilities", {{"tools", fixed_list}, {"prompts", fixed_list}}},
      {"serverInfo", {{"name", "plivet"}, {"title", "Plivet"}, {"version", app_version()}}},
      {"instructions", text::trim_end(texts::instructions_txt)},
  };
}

Value prompt_list() {
  const Value prompt{
      {"name", setup_prompt},
      {"title", "Configurer Plivet"},
      {"description",
       "L'agent passe en revue avec toi le tri, les dossiers, le ton des réponses et les passages planifiés, "
       "une question à la fois."},
  };
  return {{"prompts", Value::array({prompt})}};
}

Value get_prompt(const Services& services, const Value& params) {
  if (json::text_at(params, "/name") != setup_prompt) throw Refusal(Refusal::bad_params, "prompt inconnu");
  const Value message{{"role", "user"}, {"content", {{"type", "text"}, {"text", setup_guide(services)}}}};
  return {{"description", "Configuration guidée de Plivet"}, {"messages", Value::array({message})}};
}

// Answers JSON.
std::string result_of(const Services& services, std::string_view method, Value params) {
  if (method == "ping") return "{}";
  if (method == "initialize") return json::write(initialize_result(params));
  if (method == "tools/list") return fmt::format(R"({{"tools":{}}})", tool_catalogue().text);
  if (method == "tools/call") {
    // Only the text is kept while the tool reads it.
    const json::Raw written{json::write(std::exchange(params, nullptr))};
    return json::write(call_tool(services, written));
  }
  if (method == "prompts/list") return json::write(prompt_list());
  if (method == "prompts/get") return json::write(get_prompt(services, params));
  throw Refusal(Refusal::unknown_method, fmt::format("méthode inconnue : {}", method));
}

std::string error_response(const Value& id, const Refusal& refusal) {
  return json::write(Value{
      {"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", refusal.code}, {"message", refusal.what()}}}});
}

// The answer's line, without its ending. A message that has no id gets none, and runs nothing.
std::optional<std::string> answer(const Services& services, std::optional<Value> request) {
  if (!request) return error_response(nullptr, {Refusal::not_json, "JSON invalide"});
  if (!request->contains("id")) return std::nullopt;

  const Value id = std::move((*request)["id"]);
  const std::string method = json::text_at(*request, "/method").value_or("");
  Value params = std::move((*request)["params"]);
  request.reset();
  try {
    return fmt::format(R"({{"id":{},"jsonrpc":"2.0","result":{}}})", json::write(id),
                       result_of(services, method, std::move(params)));
  } catch (const Refusal& refusal) {
    return error_response(id, refusal);
  }
}

// A peer may match answers to its requests by the id's text, which a number read as a double does not always
// give back: such an id is read again, as it is written.
void keep_id_as_written(Value& request, const std::string& line) {
  const auto id = request.is_object() ? request.find("id") : request.end();
  if (id == request.end() || !id->is_number_float()) return;
  if (std::optional<Value> exact = json::try_read_exact(line)) *id = std::move((*exact)["id"]);
}

// Far beyond any honest request, whose files go by their paths, yet short of what would exhaust the process
// once read as JSON.
constexpr std::size_t longest_line = std::size_t{64} << 20;

enum class Line { read, too_long, none };

// Reads up to the next line feed, which is not kept, or to the end of the input. A line longer than
// `longest_line` is not kept either: the rest of it is passed over.
Line next_line(std::istream& input, std::string& line, std::string& piece) {
  line.clear();
  bool too_long = false;
  for (bool started = false;; started = true) {
    input.getline(piece.data(), static_cast<std::streamsize>(piece.size()));
    auto taken = static_cast<std::size_t>(input.gcount());
    if (input.bad() || (input.fail() && input.eof() && !started)) return Line::none;
    // Else the line has ended, unless the piece is full.
    const bool piece_full = input.fail() && !input.eof();
    if (!input.fail() && !input.eof()) --taken;  // the line feed
    if (too_long || line.size() + taken > longest_line) {
      too_long = true;
      line = std::string();
    } else {
      line.append(piece.data(), taken);
    }
    if (!piece_full) return too_long ? Line::too_long : Line::read;
    input.clear();
  }
}

}  // namespace

void serve(const Services& services, std::istream& input, std::ostream& output) {
  std::string line, piece(std::size_t{1} << 16, '\0');
  for (Line read; output && (read = next_line(input, line, piece)) != Line::none;) {
    // A long request is held once at a time: by the input, then by this line, then as read.
    input.sync();
    if (read == Line::too_long) {
      const Refusal refusal(Refusal::not_json,
                            fmt::format("JSON invalide : message de plus de {} Mio", longest_line >> 20));
      output << error_response(nullptr, refusal) + '\n' << std::flush;
      continue;
    }
    if (!text::is_valid_utf8(line)) break;
    if (text::is_blank(line)) continue;
    line.reserve(line.size() + json::reading_room);
    std::optional<Value> request = json::try_read_wide(line);
    if (request) {
      keep_id_as_written(*request, line);
    } else {
      // A number beyond a double, such as 1e400, is JSON all the same: only this reading takes it.
      request = json::try_read_exact(line);
    }
    line = std::string();
    if (auto answered = answer(services, std::move(request))) output << *answered + '\n' << std::flush;
  }
}

}  // namespace plivet::mcp
