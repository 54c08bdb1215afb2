#include "support/line_peer.hpp"

#include <gio/gio.h>

#include <atomic>

#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/process.hpp"
#include "base/tasks.hpp"
#include "support/files.hpp"

namespace plivet::test {
namespace {

template <class T>
using Object = Handle<T, g_object_unref>;

GList* resolve_to_loopback(GResolver*, const gchar* name, GCancellable*, GError** error) {
  if (!std::string_view(name).ends_with(".invalid")) {
    return g_list_append(nullptr, g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
  }
  g_set_error_literal(error, G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, "no such host");
  return nullptr;
}

void install_loopback_resolver() {
  auto set_up_class = [](gpointer type, gpointer) {
    G_RESOLVER_CLASS(type)->lookup_by_name = resolve_to_loopback;
  };
  GType type = g_type_register_static_simple(G_TYPE_RESOLVER, "LoopbackResolver", sizeof(GResolverClass),
                                             set_up_class, sizeof(GResolver), nullptr, GTypeFlags{});
  g_resolver_set_default(Object<GResolver>(G_RESOLVER(g_object_new(type, nullptr))).get());
}

// The certificate, and the files from which GIO reads it whenever it likes.
struct Identity {
  Identity() {
    const std::string certificate_file = files.certificate, key_file = files.key;
    SystemClock clock;
    ProcessResult made = run_process(
        {"openssl",
         {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "2",
          "-subj", "/CN=peer", "-keyout", key_file, "-out", certificate_file, "-addext",
          "subjectAltName=DNS:*.example.test,DNS:*.gmail.com,DNS:*.office365.com,DNS:*.mail.yahoo.com,"
          "DNS:*.bigmail.com"}},
        Deadline(clock).within(1min));
    certificate.reset(g_tls_certificate_new_from_files(certificate_file.c_str(), key_file.c_str(), nullptr));
    if (!certificate) fail("no certificate for the peer: {}", made.errors);

    Object<GTlsDatabase> trusted(g_tls_file_database_new(certificate_file.c_str(), nullptr));
    g_tls_backend_set_default_database(g_tls_backend_get_default(), trusted.get());
    install_loopback_resolver();
  }

  TemporaryFolder folder;
  CertificateFiles files{folder.path() / "peer.pem", folder.path() / "peer.key"};
  Object<GTlsCertificate> certificate;
};

const Identity& identity() {
  static const Identity identity;
  return identity;
}

GTlsCertificate* peer_certificate() {
  return identity().certificate.get();
}

class GioConnection final : public PeerConnection {
 public:
  GioConnection(GSocketConnection* accepted, GCancellable* stopping)
      : stream_(G_IO_STREAM(accepted)), stopping_(stopping) {}

  std::optional<std::string> read_line() override {
    std::string line;
    while (!line.ends_with("\r\n")) {
      std::string next = read(1);
      if (next.empty()) return std::nullopt;
      line += next;
    }
    return line.substr(0, line.size() - 2);
  }

  std::string read(std::size_t count) override {
    std::string bytes(count, '\0');
    g_input_stream_read_all(g_io_stream_get_input_stream(stream_.get()), bytes.data(), count, &count,
                            stopping_, nullptr);
    return bytes.substr(0, count);
  }

  void write(std::string_view bytes) override {
    g_output_stream_write_all(g_io_stream_get_output_stream(stream_.get()), bytes.data(), bytes.size(),
                              nullptr, stopping_, nullptr);
  }

  bool start_tls() override {
    stream_.reset(g_tls_server_connection_new(stream_.get(), peer_certificate(), nullptr));
    return g_tls_connection_handshake(G_TLS_CONNECTION(stream_.get()), stopping_, nullptr);
  }

 private:
  Object<GIOStream> stream_;
  GCancellable* stopping_;
};

}  // namespace

struct LinePeer::Server {
  void accept_connections() {
    while (Object<GSocket> client{g_socket_accept(listener.get(), stopping.get(), nullptr)}) {
      GSocketConnection* accepted = g_socket_connection_factory_create_connection(client.get());
      threads.spawn([this, accepted, number = connections++] {
        GioConnection connection(accepted, stopping.get());
        play(connection, number);
      });
    }
  }

  Play play;
  Object<GCancellable> stopping{g_cancellable_new()};
  Object<GSocket> listener{
      g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr)};
  std::atomic<std::size_t> connections = 0;
  TaskPool threads;
};

LinePeer::LinePeer(Play play) : server_(std::make_unique<Server>()) {
  peer_certificate();
  server_->play = std::move(play);
  Object<GSocketAddress> any_port(g_inet_socket_address_new_from_string("127.0.0.1", 0));
  GSocket* listener = server_->listener.get();
  if (!g_socket_bind(listener, any_port.get(), FALSE, nullptr) || !g_socket_listen(listener, nullptr)) {
    fail("the peer cannot listen on loopback");
  }
  server_->threads.spawn([server = server_.get()] { server->accept_connections(); });
}

LinePeer::~LinePeer() {
  g_cancellable_cancel(server_->stopping.get());
  server_->threads.wait_idle();
}

CertificateFiles peer_certificate_files() {
  return identity().files;
}

Invocation old_tls_peer(const std::vector<std::string>& clear, const std::string& greeting) {
  constexpr std::string_view script = R"(
import socket, ssl, sys
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.set_ciphers("DEFAULT:@SECLEVEL=0")
context.minimum_version = context.maximum_version = ssl.TLSVersion.TLSv1_1
context.load_cert_chain(sys.argv[1], sys.argv[2])
listener = socket.create_server(("127.0.0.1", 0))
print(listener.getsockname()[1], flush=True)
plain = listener.accept()[0]
clear = sys.argv[4:]
for number, line in enumerate(clear):
    plain.sendall(line.encode() + b"\r\n")
    if number + 1 < len(clear):
        plain.recv(1000)
tls = context.wrap_socket(plain, server_side=True)
if sys.argv[3]:
    tls.sendall(sys.argv[3].encode() + b"\r\n")
print(tls.recv(1000).decode(), flush=True)
)";
  const CertificateFiles identity = peer_certificate_files();
  Invocation invocation{"python3", {"-c", std::string(script), identity.certificate, identity.key, greeting}};
  invocation.arguments.insert(invocation.arguments.end(), clear.begin(), clear.end());
  return invocation;
}

uint16_t LinePeer::port() const {
  Object<GSocketAddress> address(g_socket_get_local_address(server_->listener.get(), nullptr));
  return g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(address.get()));
}

std::size_t LinePeer::connections() const {
  return server_->connections;
}

}  // namespace plivet::test
