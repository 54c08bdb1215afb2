#include "mail/smtp/client.hpp"

#include <libetpan/mailsmtp.h>
#include <libetpan/mailstream.h>
#include <unistd.h>

#include <array>

#include "base/encoding.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::smtp {
namespace {

constexpr auto time_limit = 60s;
// A large mail on a slow line gets the time limit for each such stretch, not for the whole.
constexpr std::size_t upload_stretch_bytes = 256 << 10;
constexpr std::size_t max_reply_lines = 100;
constexpr std::size_t max_reply_line_bytes = std::size_t{1} << 20;

[[noreturn]] void refuse(int code, std::string_view words) {
  std::string readable = text::collapse_spaces(text::to_valid_utf8(words));
  if (code < 400 || code > 599) throw UnreadableReply(fmt::format("response error: {}", readable));
  std::string text = fmt::format("{} error ({}): {}", code < 500 ? "transient" : "permanent", code, readable);
  throw Refusal(code, std::move(readable), text);
}

std::string hello_name() {
  std::array<char, 256> buffer{};
  std::string name = gethostname(buffer.data(), buffer.size() - 1) == 0 ? buffer.data() : "";
  bool usable =
      !name.empty() && text::is_ascii(name) && !text::has_control(name) && !text::contains(name, " ");
  return usable ? name : "[127.0.0.1]";
}

}  // namespace

// Without its stream, libetpan does not wait for an answer to QUIT.
void Client::CloseSession::operator()(mailsmtp* session) const {
  if (session->stream) mailstream_close(std::exchange(session->stream, nullptr));
  mailsmtp_free(session);
}

template <class Step, class... Arguments>
void Client::run(Step step, Arguments... arguments) {
  restart_time_limit();
  reply_lines_ = 0;
  reply_line_bytes_ = 0;
  session_->response_code = 0;
  if (step(session_.get(), arguments...) == MAILSMTP_NO_ERROR) return;
  lent_stream_.rethrow_failure();
  refuse(session_->response_code, session_->response ? session_->response : "");
}

Client::Client(const ServerConfig& server, const Deadline& deadline)
    : deadline_(deadline), stream_(server, deadline.within(time_limit)), session_(mailsmtp_new(0, nullptr)) {
  if (!session_) throw std::bad_alloc();
  run(mailsmtp_connect, lent_stream_.open());
  hello();
  if (server.security == Security::tls) return;

  if (!announces("STARTTLS")) fail("internal client error: STARTTLS is not supported on this server");
  exchange("STARTTLS", 220);
  stream_.start_tls();
  // Whatever was announced in the clear may have been forged.
  hello();
}

void Client::sign_in(std::string_view user, const Credentials& credentials) {
  const bool oauth = credentials.kind == Credentials::Kind::oauth;
  if (oauth && announces("AUTH", "XOAUTH2")) {
    Reply reply = exchange("AUTH XOAUTH2 " + credentials.xoauth2_response(user));
    // A refusal comes first as a challenge, which wants an empty answer.
    if (reply.code == 334) reply = exchange("");
    if (reply.code != 235) refuse(reply.code, text::join(reply.lines, " "));
  } else if (!oauth && announces("AUTH", "PLAIN")) {
    exchange("AUTH PLAIN " + base64_encode(fmt::format("{0}{1}{0}{2}", '\0', user, credentials.secret)), 235);
  } else if (!oauth && announces("AUTH", "LOGIN")) {
    exchange("AUTH LOGIN", 334);
    exchange(base64_encode(user), 334);
    exchange(base64_encode(credentials.secret), 235);
  } else {
    fail("internal client error: No compatible authentication mechanism was found");
  }
}

void Client::mail_from(const std::string& address) {
  run(mailsmtp_mail, address.c_str());
}

void Client::rcpt_to(const std::string& address) {
  run(mailsmtp_rcpt, address.c_str());
}

void Client::begin_data() {
  run(mailsmtp_data);
  data_begun_ = true;
}

void Client::send_data(std::string_view message) {
  auto on_progress = [](std::size_t uploaded, std::size_t, void* context) noexcept {
    auto& client = *static_cast<Client*>(context);
    if (uploaded < client.uploaded_ + upload_stretch_bytes) return;
    client.uploaded_ = uploaded;
    client.restart_time_limit();
  };
  uploaded_ = 0;
  mailsmtp_set_progress_callback(session_.get(), on_progress, this);
  // However long the last stretch took, the server has the whole time limit to take the mail.
  lent_stream_.before_next_read([this] { restart_time_limit(); });
  // libetpan always ends the last line itself.
  message = text::strip_suffix(message, "\r\n").value_or(message);
  run(mailsmtp_data_message, message.data(), message.size());
  data_begun_ = false;
}

void Client::quit() {
  best_effort([&] { stream_.write("QUIT\r\n"); });
}

// libetpan reads a reply whatever its length, and a server that never ends one would fill the memory before
// the time limit. It is held to what a reply read here may hold.
std::size_t Client::read_reply(std::span<char> into) {
  const std::size_t count = stream_.read_some(into);
  reply_line_bytes_ += count;
  if (reply_line_bytes_ > max_reply_line_bytes) refuse(0, "reply too long");
  if (count > 0 && into[count - 1] == '\n') {
    reply_line_bytes_ = 0;
    if (++reply_lines_ > max_reply_lines) refuse(0, "reply too long");
  }
  return count;
}

void Client::restart_time_limit() {
  stream_.set_deadline(deadline_.within(time_limit));
}

Client::Reply Client::exchange(std::string_view command) {
  restart_time_limit();
  stream_.write(fmt::format("{}\r\n", command));
  Reply reply;
  while (reply.lines.size() < max_reply_lines) {
    std::optional<std::string> line = stream_.read_line();
    if (!line) throw net::StreamError(net::connection_lost);
    auto code = line->size() >= 3 ? text::parse_integer<int>(line->substr(0, 3)) : std::nullopt;
    char separator = line->size() > 3 ? (*line)[3] : ' ';
    if (!code || (separator != ' ' && separator != '-')) refuse(0, *line);
    reply.code = *code;
    reply.lines.push_back(line->erase(0, 4));
    if (separator == ' ') return reply;
  }
  refuse(0, "reply too long");
}

Client::Reply Client::exchange(std::string_view command, int expected_code) {
  Reply reply = exchange(command);
  if (reply.code != expected_code) refuse(reply.code, text::join(reply.lines, " "));
  return reply;
}

void Client::hello() {
  extensions_ = mapped(exchange("EHLO " + hello_name(), 250).lines, text::ascii_upper);
  // The first line is only a greeting.
  extensions_.erase(extensions_.begin());
}

bool Client::announces(std::string_view extension, std::string_view parameter) const {
  return std::ranges::any_of(extensions_, [&](const std::string& line) {
    // Old servers write "AUTH=LOGIN".
    auto words = text::tokens(line, [](char32_t c) { return c == ' ' || c == '='; });
    return !words.empty() && words.front() == extension && (parameter.empty() || contains(words, parameter));
  });
}

}  // namespace plivet::smtp
