#pragma once

#include <vector>

#include "base/tasks.hpp"
#include "core/account.hpp"
#include "support/line_peer.hpp"

namespace plivet::test {

// One connection, a step for each line:
//
//   C: SELECT "INBOX"     the client's next command, without its tag; "..." at the end stands for any rest
//   C> DONE               a line of the client's that has no tag
//   S: * 3 EXISTS         an untagged response, or a continuation ("S: + ...")
//   S: OK                 the completion of the last command, given its tag; likewise NO and BAD
//   S> any bytes          sent as they are
//   START TLS             the handshake
//   STOP ANSWERING        ignores whatever the client says until it leaves
//   HANG UP
//
// Unless the first step is the server's, it greets and accepts any LOGIN. After the last step it accepts a
// LOGOUT and nothing else. The client's literals appear as "{5}\r\nhello".
using Dialogue = std::vector<std::string>;

// "{5}\r\nhello"
std::string imap_literal(std::string_view bytes);

// The pieces one after the other, as one dialogue.
Dialogue joined(std::initializer_list<Dialogue> pieces);

// An IMAP server that plays one dialogue for each connection, in order. The test fails if the client strays
// from them or leaves a step unplayed.
class ImapPeer {
 public:
  explicit ImapPeer(std::initializer_list<std::string> dialogue, Security security = Security::tls);
  explicit ImapPeer(const Dialogue& dialogue, Security security = Security::tls);
  explicit ImapPeer(std::vector<Dialogue> dialogues, Security security = Security::tls);
  ~ImapPeer();

  // Alice's account here. LinePeer says which names may be used, such as "imap.gmail.com".
  AccountConfig account(std::string host = "imap.example.test") const;

  // Returns once every step has been played.
  void await_end() const;
  // Returns once this many connections have ended, so that no wait of the client's on them is still running.
  void await_ended(std::size_t connections) const;

 private:
  void play(PeerConnection& client, std::size_t number);

  const std::vector<Dialogue> dialogues_;
  const Security security_;
  Guarded<std::vector<std::size_t>> steps_played_;
  Guarded<std::size_t> ended_{0};
  std::optional<LinePeer> server_;
};

}  // namespace plivet::test
