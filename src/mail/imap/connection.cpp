#include "mail/imap/connection.hpp"

#include "base/text.hpp"

namespace plivet::imap {
namespace {

constexpr const char* unexpected_answer = "réponse inattendue du serveur";

// In bytes. The first holds the UIDs of millions of mails, the second a batch of the largest mails there are.
constexpr std::size_t largest_answer = std::size_t{32} << 20;
constexpr std::size_t largest_fetch = std::size_t{2} << 30;

}  // namespace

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

void Connection::start_tls() {
  farewell_.clear();
  stream_.start_tls();
}

// A server that says goodbye, in its greeting too, gives the reason for what fails next: « * BYE
// [UNAVAILABLE] » is a passing outage, which the words of a cut connection would pass off as a refused login.
void Connection::note_farewell(const Response& response) {
  if (response.is("BYE")) farewell_ = text::to_valid_utf8(response.outline.substr(2));
}

std::optional<std::string> Connection::read_outline() {
  std::optional<Response> response = on_stream([&] { return read_response(stream_, largest_answer); });
  if (!response) return std::nullopt;
  note_farewell(*response);
  return std::move(response->outline);
}

// Nothing once the command is completed. Throws its refusal.
std::optional<Response> Connection::next_of_answer(std::size_t room) {
  std::optional<Response> response = on_stream([&] { return read_response(stream_, room); });
  if (!response) throw MailError::from_imap(farewell_.empty() ? net::connection_lost : farewell_);
  note_farewell(*response);

  auto outcome = text::strip_prefix(response->outline, fmt::format("{} ", tag_));
  if (!outcome) return response;
  awaiting_answer_ = false;
  completion_ = text::to_valid_utf8(*outcome);
  if (text::starts_with_ignore_ascii_case(*outcome, "OK")) return std::nullopt;
  throw MailError::from_imap(completion_);
}

bool Connection::await_continuation(const OnLine& on_untagged) {
  while (auto response = next_of_answer(largest_answer)) {
    if (response->outline.starts_with('+')) return true;
    if (on_untagged) on_untagged(response->outline);
  }
  return false;
}

void Connection::expect_continuation(const OnLine& on_untagged) {
  if (!await_continuation(on_untagged)) throw MailError(MailError::Kind::imap, unexpected_answer);
}

void Connection::finish(const OnLine& on_untagged) {
  if (await_continuation(on_untagged)) throw MailError(MailError::Kind::imap, unexpected_answer);
}

std::string Connection::run(std::string_view command, const OnLine& on_untagged) {
  begin(command);
  finish(on_untagged);
  return completion_;
}

Answer Connection::query(std::string_view command, const Wanted& wanted, const OnFetch& on_fetch) {
  std::size_t room = on_fetch ? largest_fetch : largest_answer;
  auto next_wanted = [&]() -> std::optional<std::string> {
    while (auto response = next_of_answer(room)) {
      if (response->outline.starts_with('+')) throw MailError(MailError::Kind::imap, unexpected_answer);
      if (!wanted(*response)) continue;
      if (!response->is_safe_to_parse()) break;
      room -= response->bytes.size();
      return std::move(response->bytes);
    }
    return std::nullopt;
  };

  begin(command);
  Answer answer = parse_answer(next_wanted, on_fetch);
  if (answer && !awaiting_answer_) return answer;
  // Reading on keeps the connection usable, and a refusal says more than this does.
  if (awaiting_answer_) finish();
  throw MailError(MailError::Kind::imap, "réponse illisible du serveur");
}

}  // namespace plivet::imap
