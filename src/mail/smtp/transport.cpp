#include "mail/smtp/transport.hpp"

#include "mail/providers/hosts.hpp"
#include "mail/smtp/client.hpp"

namespace plivet::smtp {
namespace {

// What went wrong with the connection or the dialogue, in the words of an SMTP client.
std::string describe(const Error& error) {
  if (dynamic_cast<const net::StreamError*>(&error)) return fmt::format("network error: {}", error.what());
  const auto* mail_error = dynamic_cast<const MailError*>(&error);
  if (!mail_error) return error.what();
  if (mail_error->kind == MailError::Kind::tls) return "tls error: " + mail_error->detail;
  if (mail_error->kind == MailError::Kind::timeout) return "network error: timed out";
  return "Connection error: " + mail_error->detail;
}

}  // namespace

UnconfirmedSend::UnconfirmedSend(std::string_view cause)
    : MailError(Kind::send,
                fmt::format("{} ; le mail est peut-être parti : vérifie avant de le renvoyer", cause)) {}

void send_message(const AccountConfig& account, const Credentials& credentials, const Message& message,
                  const Deadline& deadline) {
  const ServerConfig& server = account.smtp;
  const std::string* recipient_in_question = nullptr;
  std::optional<Client> client;
  try {
    client.emplace(server, deadline);
    client->sign_in(account.username, credentials);
    client->mail_from(message.sender);
    for (const std::string& recipient : message.recipients) {
      recipient_in_question = &recipient;
      client->rcpt_to(recipient);
    }
    recipient_in_question = nullptr;
    client->begin_data();
    client->send_data(message.sending_form);
  } catch (const Error& error) {
    std::string cause = credentials.redact(describe(error), account.username);
    bool refused = dynamic_cast<const Refusal*>(&error) != nullptr;
    if (client && client->handed_over() && !refused) throw UnconfirmedSend(cause);
    if (refused && recipient_in_question) {
      throw MailError(MailError::Kind::send,
                      fmt::format("{} (destinataire refusé : {})", cause, *recipient_in_question));
    }
    if (autoconfig::is_loopback_host(server.host) && !dynamic_cast<const UnreadableReply*>(&error)) {
      throw MailError(MailError::Kind::bridge, fmt::format("{}:{}", server.host, server.port));
    }
    throw MailError(MailError::Kind::send, cause);
  }
}

}  // namespace plivet::smtp
