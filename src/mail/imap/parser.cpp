#include "mail/imap/parser.hpp"

#include <libetpan/mailimap.h>
#include <libetpan/mailstream.h>

#include "mail/net/etpan_stream.hpp"

namespace plivet::imap {
namespace {

// Gives libetpan the responses, and then the completion without which it would not stop reading.
class Feed {
 public:
  static constexpr int tag = 1;

  explicit Feed(const std::function<std::optional<std::string>()>& next_response)
      : next_response_(next_response) {}

  std::size_t read(std::span<char> into) {
    if (unread_.empty() && !completed_) {
      std::optional<std::string> response = next_response_();
      completed_ = !response;
      current_ = response ? std::move(*response) : fmt::format("{} OK done\r\n", tag);
      unread_ = current_;
    }
    const std::size_t count = unread_.copy(into.data(), into.size());
    unread_.remove_prefix(count);
    return count;
  }

  // libetpan asked for more than the answer and its completion hold: it was still inside a structure that
  // the answer left open.
  bool ran_dry() const { return completed_ && unread_.empty(); }

 private:
  const std::function<std::optional<std::string>()>& next_response_;
  std::string current_;
  std::string_view unread_;
  bool completed_ = false;
};

// Hands each FETCH response to the caller. Its failure cannot cross libetpan, and waits for the answer to
// end.
struct FetchRelay {
  static void pass_on(mailimap_msg_att* answer, void* context) {
    auto& relay = *static_cast<FetchRelay*>(context);
    if (relay.failure || !relay.on_fetch) return;
    try {
      relay.on_fetch(*answer);
    } catch (...) {
      relay.failure = std::current_exception();
    }
  }

  const OnFetch& on_fetch;
  std::exception_ptr failure;
};

// libetpan keeps what it learns only where there is room made for it.
Answer empty_answer() {
  Answer answer(mailimap_new(0, nullptr));
  if (!answer) throw std::bad_alloc();
  answer->imap_connection_info = mailimap_connection_info_new();
  answer->imap_selection_info = mailimap_selection_info_new();
  if (!answer->imap_connection_info || !answer->imap_selection_info) throw std::bad_alloc();
  return answer;
}

}  // namespace

void release_answer(mailimap* answer) {
  mailimap_free(answer);
}

Answer parse_answer(const std::function<std::optional<std::string>()>& next_response,
                    const OnFetch& on_fetch) {
  Feed feed(next_response);
  net::EtpanStream adapter([&](std::span<char> into) { return feed.read(into); });
  FetchRelay relay{on_fetch};

  Answer answer = empty_answer();
  mailstream*& stream = answer->imap_stream;
  stream = adapter.open();
  // The answer outlives the feed, and libetpan would write a LOGOUT to a stream left open.
  OnExit close_stream([&] { mailstream_close(std::exchange(stream, nullptr)); });
  answer->imap_tag = Feed::tag;
  mailimap_set_msg_att_handler(answer.get(), FetchRelay::pass_on, &relay);
  // libetpan streams FETCH responses only while it has a progress callback.
  auto ignore_progress = [](size_t, size_t, void*) {};
  mailimap_set_progress_callback(answer.get(), nullptr, ignore_progress, nullptr);

  mailimap_response* response = nullptr;
  const bool parsed = mailimap_read_line(answer.get()) &&
                      mailimap_parse_response(answer.get(), &response) == MAILIMAP_NO_ERROR;
  if (parsed) mailimap_response_free(response);
  // Such an answer is unreadable, and the connection, which has read its completion, goes on.
  if (!parsed && feed.ran_dry() && !relay.failure) return nullptr;
  adapter.rethrow_failure();
  if (relay.failure) std::rethrow_exception(relay.failure);
  return parsed ? std::move(answer) : nullptr;
}

}  // namespace plivet::imap
