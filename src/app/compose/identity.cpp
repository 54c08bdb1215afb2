#include "app/compose/identity.hpp"

#include "app/store/accounts.hpp"
#include "app/store/signatures.hpp"
#include "base/text.hpp"

namespace plivet::compose {
namespace {

constexpr std::size_t max_sender_name_chars = 80;
constexpr std::size_t max_signature_bytes = std::size_t{3} << 20;

}  // namespace

void set_sender_name(Store& store, const std::string& account_id, std::string_view name) {
  store::update_account(store, account_id, [&](AccountConfig& account) {
    account.sender_name = text::non_blank(text::first_chars(text::trim(name), max_sender_name_chars));
  });
}

signature::Sanitized preview_signature(std::string_view html) {
  if (html.size() > max_signature_bytes) {
    fail("La signature est trop lourde avec ses images : prends un logo ou une photo plus petits.");
  }
  return signature::sanitize_signature_html(html);
}

SignatureSettings set_signature(Store& store, const std::string& account_id, std::string_view html,
                                bool new_mail, bool replies) {
  signature::Sanitized clean = preview_signature(html);
  SignatureSettings settings{std::move(clean.html), std::move(clean.text), new_mail, replies};
  store::save_signature(store, account_id, settings);
  return settings;
}

std::optional<smtp::Signature> signature_for(Store& store, const std::string& account_id, bool is_reply,
                                             std::optional<bool> choice) {
  SignatureSettings settings = store::signature_settings(store, account_id);
  if (!choice.value_or(is_reply ? settings.replies : settings.new_mail)) return std::nullopt;
  smtp::Signature signature{std::move(settings.html), std::move(settings.text)};
  if (signature.is_blank()) return std::nullopt;
  return signature;
}

}  // namespace plivet::compose
