#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/clock.hpp"
#include "checks.hpp"
#include "mail/imap/connection.hpp"
#include "mail/imap/session.hpp"

namespace plivet::fuzz {
namespace {

// A server that has said all it has to say before it is asked, and so needs no thread.
class Listener {
 public:
  Listener() {
    sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    auto* name = reinterpret_cast<sockaddr*>(&address);
    socklen_t size = sizeof address;
    require(
        bind(socket_, name, size) == 0 && listen(socket_, 1) == 0 && getsockname(socket_, name, &size) == 0,
        "no port to listen on");
    port_ = ntohs(address.sin_port);
  }

  // In the clear, since nothing here sends STARTTLS.
  ServerConfig address() const { return {"127.0.0.1", port_, Security::start_tls}; }

  // Answers the client's socket, for the caller to close.
  int accept_and_say(std::string_view bytes) const {
    const int client = accept(socket_, nullptr, nullptr);
    require(send(client, bytes.data(), bytes.size(), MSG_DONTWAIT) == std::ssize(bytes), "input too long");
    shutdown(client, SHUT_WR);
    return client;
  }

 private:
  int socket_ = socket(AF_INET, SOCK_STREAM, 0);
  uint16_t port_ = 0;
};

void check_folders(ImapSession& session) {
  const RemoteFolders listed = folders::build_remote_folders(session.list());
  for (const RemoteFolder& folder : listed) {
    require(text::is_valid_utf8(folder.path + folders::display_path(folder, listed)),
            "unreadable folder name");
  }
}

template <imap::Fetch what>
void check_fetch(ImapSession& session) {
  session.uid_fetch_range({1, 3}, what, [](const FetchedMail& mail) {
    require(mail.uid >= 1 && mail.uid <= 3, "a mail that was not asked for");
  });
}

// One of each kind of command whose answer is read.
constexpr void (*commands[])(ImapSession&) = {
    [](ImapSession& session) { session.capabilities(); },
    check_folders,
    [](ImapSession& session) { session.status("INBOX"); },
    [](ImapSession& session) { session.examine("INBOX"); },
    [](ImapSession& session) { session.uid_search("ALL"); },
    [](ImapSession& session) {
      const Uids asked = {1, 2, 3};
      for (uint32_t uid : session.uid_copy(asked, "B")) {
        require(std::ranges::find(asked, uid) != asked.end(), "a copy that was not asked for");
      }
    },
    [](ImapSession& session) {
      const Uids asked = {1, 2, 3};
      for (uint32_t uid : session.uid_move(asked, "B")) {
        require(std::ranges::find(asked, uid) != asked.end(), "a move that was not asked for");
      }
    },
    check_fetch<imap::Fetch::flags>,
    check_fetch<imap::Fetch::preview>,
    check_fetch<imap::Fetch::whole>,
    check_fetch<imap::Fetch::message_id>,
    [](ImapSession& session) { session.idle(1min, 3); },
};

// Whatever the responses, a command succeeds or throws a MailError.
void check_responses(std::string_view responses) {
  static SystemClock clock;
  static const Listener listener;
  const Deadline deadline(clock);
  for (auto command : commands) {
    ImapSession session(std::make_unique<imap::Connection>(listener.address(), deadline), deadline);
    const int client = listener.accept_and_say(fmt::format("{}1 OK done\r\n", responses));
    try {
      command(session);
    } catch (const MailError& error) {
      require(text::is_valid_utf8(error.what()), "the error is not UTF-8");
    }
    // With the command unread this resets the connection, which frees its port at once.
    close(client);
  }
}

}  // namespace
}  // namespace plivet::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  plivet::fuzz::check_responses(plivet::fuzz::as_bytes(data, size));
  return 0;
}
