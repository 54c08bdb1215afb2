#include "support/mail_server.hpp"

#include "app/store/accounts.hpp"
#include "app/store/secrets.hpp"
#include "base/encoding.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/imap/connect.hpp"

namespace plivet::test {

using Endpoints = MailServer::Endpoints;
PLIVET_RECORD(Endpoints, imap, imaps, smtp, smtps, relay, folder)

namespace {

constexpr const char* password = "secret";
constexpr Duration patience = 2min;

}  // namespace

std::string SampleMail::raw() const {
  std::vector<std::string> lines{
      "From: " + from,
      "To: " + to,
      "Subject: " + subject,
      "Date: " + date,
      fmt::format("Message-ID: <{}>",
                  message_id.empty() ? hex_encode(random_bytes(8)) + "@sample.test" : message_id),
      "MIME-Version: 1.0",
      "Content-Type: text/plain; charset=utf-8",
      "Content-Transfer-Encoding: 8bit",
  };
  append(lines, more_headers);
  return fmt::format("{}\r\n\r\n{}\r\n", text::join(lines, "\r\n"), text::join(text::lines(body), "\r\n"));
}

AccountConfig store_account(TestApp& app, AccountConfig account) {
  store::write_secret(app.keyring, store::password_entry(account.id), password);
  store::save_account(app.store, account);
  return account;
}

MailServer::MailServer() : process_({.program = tests_path("support/mailserver/serve.py")}) {
  Deadline deadline = Deadline(clock_).within(patience);
  auto ready = process_.read_line(deadline);
  if (!ready) fail("the mail server did not start: {}", process_.finish(deadline).errors);
  endpoints_ = json::read<Endpoints>(*ready);
}

MailServer::~MailServer() {
  sessions_.clear();
  best_effort("mail server", [&] { process_.finish(Deadline(clock_).within(patience)); });
}

void MailServer::restart() {
  sessions_.clear();
  process_.write("restart\n");
  value_or_fail(process_.read_line(Deadline(clock_).within(patience)), "the mail server did not restart");
}

AccountConfig MailServer::account(const std::string& user, Security security) const {
  bool at_once = security == Security::tls;
  return {.id = user,
          .label = user,
          .email = user,
          .username = user,
          .imap = {"127.0.0.1", at_once ? endpoints_.imaps : endpoints_.imap, security},
          .smtp = {"127.0.0.1", at_once ? endpoints_.smtps : endpoints_.smtp, security}};
}

ImapSession& MailServer::session(const std::string& user) {
  Deadline deadline = Deadline(clock_).within(patience);
  if (!sessions_.contains(user)) {
    sessions_.emplace(user,
                      imap::connect_with_timeout(account(user), Credentials::password(password), deadline));
  }
  sessions_.at(user).set_deadline(deadline);
  return sessions_.at(user);
}

uint32_t MailServer::deliver(const SampleMail& mail, std::string_view folder, std::string_view flags,
                             const std::string& user) {
  return deliver_raw(mail.raw(), folder, flags, user);
}

uint32_t MailServer::deliver_raw(std::string_view raw, std::string_view folder, std::string_view flags,
                                 const std::string& user) {
  // Read first: the application may move the mail as soon as it is there.
  uint32_t uid = session(user).examine(folder).uid_next;
  session(user).unselect();
  session(user).append(folder, flags, raw);
  return uid;
}

std::vector<FetchedMail> MailServer::mails(std::string_view folder, const std::string& user) {
  ImapSession& reader = session(user);
  std::vector<FetchedMail> found;
  reader.fetch({1, reader.examine(folder).exists.value_or(0)}, imap::Fetch::whole,
               [&](FetchedMail mail) { found.push_back(std::move(mail)); });
  reader.unselect();
  return found;
}

Uids MailServer::uids(std::string_view folder, std::string_view criteria, const std::string& user) {
  ImapSession& reader = session(user);
  reader.examine(folder);
  Uids found = reader.uid_search(criteria);
  reader.unselect();
  return found;
}

std::vector<std::string> MailServer::folder_paths(const std::string& user) {
  return mapped(session(user).list(), &folders::ListedFolder::path);
}

}  // namespace plivet::test
