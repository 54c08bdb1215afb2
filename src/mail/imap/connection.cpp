#include "mail/imap/connection.hpp"

#include <libetpan/mailimap.h>
#include <libetpan/mailstream.h>

#include "base/text.hpp"

namespace plivet::imap {
namespace {

constexpr const char* unexpected_answer = "réponse inattendue du serveur";

// The length that a line ending in "{123}" announces.
std::optional<uint32_t> announced_literal(std::string_view line) {
  // The text of a status response is free, and may end like that too.
  for (std::string_view status : {"* OK", "* NO", "* BAD", "* BYE"}) {
    if (text::starts_with_ignore_ascii_case(line, status)) return std::nullopt;
  }
  if (!line.ends_with('}')) return std::nullopt;
  auto halves = text::split_last(line.substr(0, line.size() - 1), "{");
  return halves ? text::parse_integer<uint32_t>(halves->second) : std::nullopt;
}

std::string last_line_read(const mailimap& parser) {
  std::string_view buffer(parser.imap_stream_buffer->str, parser.imap_stream_buffer->len);
  while (buffer.ends_with('\n') || buffer.ends_with('\r')) buffer.remove_suffix(1);
  return std::string(buffer.substr(buffer.rfind('\n') + 1));
}

// libetpan adds to what it learnt before, and only where there is room made for it.
void forget_earlier_answers(mailimap& parser) {
  if (parser.imap_connection_info) mailimap_connection_info_free(parser.imap_connection_info);
  if (parser.imap_selection_info) mailimap_selection_info_free(parser.imap_selection_info);
  parser.imap_connection_info = mailimap_connection_info_new();
  parser.imap_selection_info = mailimap_selection_info_new();
  if (!parser.imap_connection_info || !parser.imap_selection_info) throw std::bad_alloc();
}

// Hands each FETCH response to the caller. Its failure cannot cross libetpan, and waits for the answer to
// end.
struct FetchRelay {
  static void pass_on(mailimap_msg_att* answer, void* context) {
    auto& relay = *static_cast<FetchRelay*>(context);
    if (relay.failure || !relay.on_fetch) return;
    try {
      relay.on_fetch(*answer);
    } catch (...) {
      relay.failure = std::current_exception();
    }
  }

  const Connection::OnFetch& on_fetch;
  std::exception_ptr failure;
};

}  // namespace

Connection::Connection(const ServerConfig& server, const Deadline& deadline)
    : stream_(server, deadline), parser_(mailimap_new(0, nullptr)) {
  if (!parser_) throw std::bad_alloc();
  parser_->imap_stream = adapter_.open();
  // libetpan streams FETCH responses only while it has a progress callback.
  mailimap_set_progress_callback(
      parser_.get(), nullptr, [](size_t, size_t, void*) {}, nullptr);
}

void Connection::release(mailimap* parser) {
  // With its stream still open, libetpan would send a LOGOUT of its own.
  if (parser->imap_stream) mailstream_close(std::exchange(parser->imap_stream, nullptr));
  mailimap_free(parser);
}

template <class Step>
auto Connection::on_stream(Step step) {
  try {
    return step();
  } catch (const net::StreamError& error) {
    throw MailError::from_imap(farewell_.empty() ? error.what() : farewell_);
  }
}

void Connection::send_line(std::string_view bytes) {
  on_stream([&] { stream_.write(std::string(bytes) + "\r\n"); });
}

void Connection::begin(std::string_view command) {
  if (awaiting_answer_) throw MailError(MailError::Kind::imap, "connexion interrompue");
  awaiting_answer_ = true;
  send_line(fmt::format("{} {}", ++tag_, command));
}

// Mail travels in literals, and must never be read as the server's own lines.
void Connection::skip_literals(std::string line) {
  if (!line.starts_with('*')) return;
  while (auto length = announced_literal(line)) {
    char ignored[4096];
    for (std::size_t left = *length; left > 0;) {
      std::size_t count = stream_.read_some({ignored, std::min(left, sizeof ignored)});
      if (count == 0) return;
      left -= count;
    }
    line = stream_.read_line().value_or("");
  }
}

std::optional<std::string> Connection::read_response() {
  return on_stream([&] {
    std::optional<std::string> line = stream_.read_line();
    if (line) skip_literals(*line);
    return line;
  });
}

void Connection::note_farewell(std::string_view response) {
  if (text::starts_with_ignore_ascii_case(response, "* BYE"))
    farewell_ = text::to_valid_utf8(response.substr(2));
}

// Throws when the response is the command's refusal.
bool Connection::completes_command(std::string_view response) {
  auto outcome = text::strip_prefix(response, fmt::format("{} ", tag_));
  if (!outcome) return false;
  awaiting_answer_ = false;
  if (!text::starts_with_ignore_ascii_case(*outcome, "OK"))
    throw MailError::from_imap(text::to_valid_utf8(*outcome));
  return true;
}

bool Connection::await_continuation(const OnLine& on_untagged) {
  while (auto response = read_response()) {
    if (response->starts_with('+')) return true;
    if (completes_command(*response)) return false;
    note_farewell(*response);
    if (on_untagged) on_untagged(*response);
  }
  throw MailError::from_imap(farewell_.empty() ? net::connection_lost : farewell_);
}

void Connection::expect_continuation(const OnLine& on_untagged) {
  if (!await_continuation(on_untagged)) throw MailError(MailError::Kind::imap, unexpected_answer);
}

void Connection::finish() {
  if (await_continuation()) throw MailError(MailError::Kind::imap, unexpected_answer);
}

void Connection::run(std::string_view command) {
  begin(command);
  finish();
}

const mailimap& Connection::query(std::string_view command, const OnFetch& on_fetch) {
  FetchRelay relay{on_fetch};
  forget_earlier_answers(*parser_);
  mailimap_set_msg_att_handler(parser_.get(), FetchRelay::pass_on, &relay);
  begin(command);
  parser_->imap_tag = tag_;

  mailimap_response* response = nullptr;
  bool parsed = mailimap_read_line(parser_.get()) &&
                mailimap_parse_response(parser_.get(), &response) == MAILIMAP_NO_ERROR;
  if (parsed) mailimap_response_free(response);

  // libetpan drops the response code of a refusal, and gives up wherever it meets what it does not know.
  std::string last_line = last_line_read(*parser_);
  note_farewell(last_line);
  on_stream([&] {
    adapter_.rethrow_failure();
    skip_literals(last_line);
  });
  if (!completes_command(last_line)) finish();
  if (relay.failure) std::rethrow_exception(relay.failure);
  if (!parsed) throw MailError(MailError::Kind::imap, "réponse illisible du serveur");
  return *parser_;
}

}  // namespace plivet::imap
