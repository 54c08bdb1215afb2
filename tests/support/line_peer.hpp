#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/files.hpp"
#include "base/process.hpp"

namespace plivet::test {

// The server's end of one connection. Once the client has gone, reads give nothing and writes do nothing.
class PeerConnection {
 public:
  virtual ~PeerConnection() = default;
  // Without its ending.
  virtual std::optional<std::string> read_line() = 0;
  virtual std::string read(std::size_t count) = 0;
  virtual void write(std::string_view bytes) = 0;
  // False if the client refused the certificate or left.
  virtual bool start_tls() = 0;
};

// A server on loopback for protocols made of lines, which plays each connection on a thread of its own.
//
// From the first one on, every host name in the test program leads to loopback, except those under
// ".invalid", and the peer's certificate is trusted. It is valid for *.example.test, *.gmail.com,
// *.office365.com, *.mail.yahoo.com and *.bigmail.com.
class LinePeer {
 public:
  // Connections are numbered from 0. Returning hangs up.
  using Play = std::function<void(PeerConnection&, std::size_t number)>;

  explicit LinePeer(Play play);
  ~LinePeer();

  uint16_t port() const;
  std::size_t connections() const;

 private:
  struct Server;
  std::unique_ptr<Server> server_;
};

struct CertificateFiles {
  fs::path certificate;
  fs::path key;
};

// That certificate and its key, for a peer that runs as a program of its own. Asking for them sets up the
// names and the trust, as the first LinePeer does.
CertificateFiles peer_certificate_files();

// A peer that speaks TLS 1.1 and nothing later, as a program of its own. It writes each line of `clear`,
// reading after each but the last, then takes the client's handshake, writes `greeting` unless it is empty,
// and prints the first thing it hears. The first line it prints is its port.
Invocation old_tls_peer(const std::vector<std::string>& clear, const std::string& greeting);

}  // namespace plivet::test
