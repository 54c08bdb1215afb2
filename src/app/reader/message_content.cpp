#include "app/reader/message_content.hpp"

#include "app/reader/body_html.hpp"
#include "app/reader/raw_message.hpp"
#include "app/reader/remote_images.hpp"
#include "base/lists.hpp"
#include "mail/parse/raw.hpp"
#include "mail/signature/sanitizer.hpp"

namespace plivet::reader {

MessageContent message_content(const Services& services, std::string_view account_id, std::string_view folder,
                               uint32_t uid, std::optional<bool> with_images) {
  const mime::Message message = value_or_fail(
      parse::read_message(*load_raw_message(services, account_id, folder, uid)), "mail illisible");
  MessageContent content{.attachments = parse::describe_attachments(parse::list_attachments(message))};
  if (!find_by(message.html_body(), &mime::Part::kind, mime::Part::Kind::html)) return content;

  const std::string html =
      signature::sanitize_html(images::inline_cid_images(images::build_body_html(message), message));
  const std::vector<images::RemoteUrl> urls = images::collect_remote_urls(html);
  if (with_images.value_or(false)) {
    content.html = images::replace_remote_urls(html, urls, images::fetch_remote_images(services, urls));
  } else {
    content.html = images::blank_remote_urls(html, urls);
    content.remote_images = !urls.empty() || images::has_remote_content(html);
  }
  return content;
}

}  // namespace plivet::reader
