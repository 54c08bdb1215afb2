#include "mail/smtp/transport.hpp"

#include "base/text.hpp"
#include "mail/providers/hosts.hpp"
#include "mail/smtp/client.hpp"

namespace plivet::smtp {
namespace {

// A server that takes fewer recipients in one transaction answers the next one with a 452, the code of a
// full disk too, or with a 552, as servers that follow the older standard do, the code of a full mailbox
// too: the extended code, where the server gives one, says which.
bool says_too_many_recipients(const Refusal& refusal) {
  if (refusal.code != 452 && refusal.code != 552) return false;
  const std::string_view words = refusal.words;
  const std::string_view first_word = words.substr(0, words.find(' '));
  const bool extended = first_word.size() >= 5 && text::is_ascii_digit(first_word[0]) && first_word[1] == '.';
  return !extended || first_word == fmt::format("{}.5.3", refusal.code / 100);
}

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

UnconfirmedSend::UnconfirmedSend(std::string_view cause, std::span<const std::string> reached,
                                 std::span<const std::string> perhaps)
    : MailError(Kind::send,
                fmt::format("{} ; le mail est déjà parti pour {}{} : vérifie avant de le renvoyer", cause,
                            text::join(reached, ", "),
                            perhaps.empty() ? "" : " et peut-être pour " + text::join(perhaps, ", "))) {}

void send_message(const AccountConfig& account, const Credentials& credentials, const Message& message,
                  const Deadline& deadline) {
  const ServerConfig& server = account.smtp;
  const std::span<const std::string> recipients = message.recipients;
  // Those before it have the mail; from it on, those of the transaction under way, then the others.
  std::size_t first_waiting = 0;
  std::size_t in_transaction = 0;
  const std::string* recipient_in_question = nullptr;
  std::optional<Client> client;
  try {
    client.emplace(server, deadline);
    client->sign_in(account.username, credentials);
    do {
      client->mail_from(message.sender);
      for (in_transaction = 0; first_waiting + in_transaction < recipients.size(); ++in_transaction) {
        recipient_in_question = &recipients[first_waiting + in_transaction];
        try {
          client->rcpt_to(*recipient_in_question);
        } catch (const Refusal& refusal) {
          // The others go in the next transaction.
          if (!says_too_many_recipients(refusal) || in_transaction == 0) throw;
          break;
        }
      }
      recipient_in_question = nullptr;
      client->begin_data();
      client->send_data(message.sending_form);
      first_waiting += std::exchange(in_transaction, 0);
    } while (first_waiting < recipients.size());
    client->quit();
  } catch (const Error& error) {
    std::string cause = credentials.redact(describe(error), account.username);
    bool refused = dynamic_cast<const Refusal*>(&error) != nullptr;
    if (refused && recipient_in_question)
      cause += fmt::format(" (destinataire refusé : {})", *recipient_in_question);
    const bool unconfirmed = client && client->handed_over() && !refused;
    if (first_waiting > 0) {
      throw UnconfirmedSend(cause, recipients.first(first_waiting),
                            recipients.subspan(first_waiting, unconfirmed ? in_transaction : 0));
    }
    if (unconfirmed) throw UnconfirmedSend(cause);
    if (refused && recipient_in_question) throw MailError(MailError::Kind::send, cause);
    if (autoconfig::is_loopback_host(server.host) && !dynamic_cast<const UnreadableReply*>(&error)) {
      throw MailError(MailError::Kind::bridge, fmt::format("{}:{}", server.host, server.port));
    }
    throw MailError(MailError::Kind::send, cause);
  }
}

}  // namespace plivet::smtp
