#include <curl/curl.h>
#include <netdb.h>

#include <exception>

#include "base/handle.hpp"
#include "base/http.hpp"
#include "base/text.hpp"

namespace plivet {
namespace {

// The user reads these words inside a sentence of ours, so they are ours too, where curl's are English.
HttpError error_of(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return {HttpError::Kind::timeout, "délai dépassé"};
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return {HttpError::Kind::connect, "serveur introuvable"};
    case CURLE_COULDNT_CONNECT:
      return {HttpError::Kind::connect, "connexion impossible"};
    case CURLE_SSL_CONNECT_ERROR:
      return {HttpError::Kind::connect, "connexion sécurisée impossible"};
    case CURLE_PEER_FAILED_VERIFICATION:
      return {HttpError::Kind::connect, "certificat du serveur refusé"};
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return {HttpError::Kind::other, "connexion interrompue"};
    default:
      return {HttpError::Kind::other, fmt::format("échange impossible (erreur {})", static_cast<int>(code))};
  }
}

// One request and its response.
class Transfer {
 public:
  explicit Transfer(const HttpRequest& request) : request_(request) {
    set(CURLOPT_URL, request.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_NOSIGNAL, 1L);
    // Giving up must not wait for a name lookup that hangs.
    set(CURLOPT_QUICK_EXIT, 1L);
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(CURLOPT_WRITEFUNCTION, &Transfer::on_data);
    set(CURLOPT_WRITEDATA, this);
    if (request.connect_limit)
      set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_limit->count()));
    if (request.stall_limit) {
      // curl watches the speed: under a byte a second for the whole limit counts as nothing.
      set(CURLOPT_LOW_SPEED_LIMIT, 1L);
      set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stall_limit->count()));
    }
    set_headers();
    if (request.method != "GET") set_body();
    if (request.allow_address) filter_addresses();
  }

  HttpResponse run(const Deadline& deadline) {
    CURLcode code = perform(deadline);
    response_.status = status();
    if (code != CURLE_OK) {
      // A refusal or a redirect stands once its status has come: a body cut short loses only its detail,
      // where a success is worth no more than its whole body.
      if (response_.status < 300) {
        if (failure_) std::rethrow_exception(failure_);
        HttpError error = error_of(code);
        // An interim status, such as 100, is not the response's.
        if (response_.status >= 200) error.status = response_.status;
        throw error;
      }
      response_.body.clear();
    }

    for (curl_header* header = nullptr;
         (header = curl_easy_nextheader(easy_.get(), CURLH_HEADER, -1, header));) {
      response_.headers.push_back({header->name, text::to_valid_utf8(header->value)});
    }
    return std::move(response_);
  }

 private:
  template <class Value>
  void set(CURLoption option, Value value) {
    curl_easy_setopt(easy_.get(), option, value);
  }

  void add_header_line(const std::string& line) {
    headers_.reset(curl_slist_append(headers_.release(), line.c_str()));
  }

  void set_headers() {
    add_header_line("Expect:");
    for (const HttpHeader& header : request_.headers) {
      // To curl, "Name:" removes a header and "Name;" sends an empty one.
      add_header_line(header.value.empty() ? header.name + ';' : header.name + ": " + header.value);
    }
    set(CURLOPT_HTTPHEADER, headers_.get());
  }

  void set_body() {
    set(CURLOPT_CUSTOMREQUEST, request_.method.c_str());
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
    set(CURLOPT_POSTFIELDS, request_.body.data());
  }

  void filter_addresses() {
    // A proxy would resolve the name itself, out of the filter's sight.
    set(CURLOPT_PROXY, "");
    set(CURLOPT_OPENSOCKETFUNCTION, &Transfer::open_socket);
    set(CURLOPT_OPENSOCKETDATA, this);
  }

  CURLcode perform(const Deadline& deadline) {
    Handle<CURLM, curl_multi_cleanup> multi(curl_multi_init());
    curl_multi_add_handle(multi.get(), easy_.get());
    OnExit detach([&] { curl_multi_remove_handle(multi.get(), easy_.get()); });
    Subscription waker = deadline.on_expiry([&] { curl_multi_wakeup(multi.get()); });

    while (!deadline.expired()) {
      int count = 0;
      if (curl_multi_perform(multi.get(), &count) != CURLM_OK) return CURLE_FAILED_INIT;
      if (CURLMsg* done = curl_multi_info_read(multi.get(), &count)) return done->data.result;
      curl_multi_poll(multi.get(), nullptr, 0, 60'000, nullptr);
    }
    return CURLE_OPERATION_TIMEDOUT;
  }

  int status() const {
    long code = 0;
    curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &code);
    return static_cast<int>(code);
  }

  std::optional<uint64_t> announced_length() const {
    curl_off_t length = -1;
    curl_easy_getinfo(easy_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return length < 0 ? std::nullopt : std::optional<uint64_t>(length);
  }

  void receive(std::string_view bytes) {
    if (request_.on_body && status() / 100 == 2) return request_.on_body(bytes, announced_length());
    if (std::max(response_.body.size() + bytes.size(), announced_length().value_or(0)) > request_.max_bytes) {
      throw HttpError(HttpError::Kind::too_large, "réponse trop volumineuse", status());
    }
    response_.body += bytes;
  }

  static std::size_t on_data(char* bytes, std::size_t, std::size_t count, Transfer* self) {
    try {
      self->receive({bytes, count});
      return count;
    } catch (...) {
      self->failure_ = std::current_exception();
      return CURL_WRITEFUNC_ERROR;
    }
  }

  static curl_socket_t open_socket(Transfer* self, curlsocktype, curl_sockaddr* peer) {
    char address[NI_MAXHOST];
    bool allowed =
        getnameinfo(&peer->addr, peer->addrlen, address, sizeof address, nullptr, 0, NI_NUMERICHOST) == 0 &&
        best_effort([&] { return self->request_.allow_address(address); }).value_or(false);
    return allowed ? socket(peer->family, peer->socktype | SOCK_CLOEXEC, peer->protocol) : CURL_SOCKET_BAD;
  }

  const HttpRequest& request_;
  Handle<curl_slist, curl_slist_free_all> headers_;
  Handle<CURL, curl_easy_cleanup> easy_{curl_easy_init()};
  HttpResponse response_;
  std::exception_ptr failure_;
};

}  // namespace

HttpResponse CurlClient::exchange(const HttpRequest& request, const Deadline& deadline) {
  [[maybe_unused]] static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  return Transfer(request).run(deadline);
}

}  // namespace plivet
