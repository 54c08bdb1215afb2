#include "core/mail_text.hpp"

#include <span>

#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::rules {
namespace {

constexpr std::size_t body_head_chars = 4000;
constexpr std::size_t code_search_chars = 600;
constexpr std::size_t signature_lines = 12;
// How many characters may lie between a currency and a digit of its amount, that digit included.
constexpr std::size_t amount_reach = 6;

constexpr std::string_view code_phrases[] = {
    "code de vérification", "code de verification", "verification code",    "code de sécurité",
    "security code",        "code de connexion",    "login code",           "sign-in code",
    "one-time code",        "one-time password",    "code à usage unique",  "code d'accès",
    "code d'activation",    "confirmation code",    "code de confirmation", "votre code temporaire",
    "verify your email"};
constexpr std::string_view invoice_terms[] = {"facture",
                                              "factures",
                                              "invoice",
                                              "invoices",
                                              "note de crédit",
                                              "credit note",
                                              "reçu de paiement",
                                              "payment receipt",
                                              "your receipt",
                                              "votre reçu",
                                              "receipt from",
                                              "receipt for",
                                              "confirmation de paiement",
                                              "payment confirmation",
                                              "paiement reçu",
                                              "payment received",
                                              "avis d'échéance",
                                              "rechnung"};
constexpr std::string_view overdue_terms[] = {"impayé",
                                              "facture impayée",
                                              "unpaid",
                                              "overdue",
                                              "mise en demeure",
                                              "échéance dépassée",
                                              "payment reminder",
                                              "rappel de paiement",
                                              "relance de paiement",
                                              "dernier rappel",
                                              "past due"};
constexpr std::string_view parcel_phrases[] = {
    "votre colis",    "your package",     "your parcel",      "a été expédié",
    "a été expédiée", "has shipped",      "shipped",          "suivi de colis",
    "track your",     "livraison prévue", "out for delivery", "en cours de livraison",
    "a été livré",    "a été livrée",     "delivered"};
constexpr std::string_view professional_terms[] = {
    "avocat",     "avocate",         "avocats",          "notaire",          "notaires",
    "huissier",   "huissiers",       "expert-comptable", "expert comptable", "comptable",
    "fiscaliste", "étude notariale", "barreau",          "attorney",         "lawyer",
    "accountant", "notary",          "juriste",          "bailiff"};
constexpr std::u32string_view currency_signs = U"$£€";
constexpr std::u32string_view currency_words[] = {U"eur", U"euro", U"usd", U"chf"};

bool ends_in_word(std::string_view before) {
  if (before.empty()) return false;
  std::size_t last = text::first_bytes(before, before.size() - 1).size();
  return text::is_alphanumeric(text::next_char(before, last));
}

bool starts_in_word(std::string_view after) {
  std::size_t first = 0;
  return !after.empty() && text::is_alphanumeric(text::next_char(after, first));
}

bool contains_word(std::string_view lowered, std::span<const std::string_view> entries) {
  for (std::string_view entry : entries) {
    for (auto at = lowered.find(entry); at != std::string_view::npos; at = lowered.find(entry, at + 1)) {
      if (!ends_in_word(lowered.substr(0, at)) && !starts_in_word(lowered.substr(at + entry.size()))) {
        return true;
      }
    }
  }
  return false;
}

// The length of the currency sign or word that starts here, or 0.
std::size_t currency_length(std::u32string_view characters, std::size_t at) {
  if (contains(currency_signs, characters[at])) return 1;
  if (at > 0 && text::is_alphabetic(characters[at - 1])) return 0;
  std::u32string_view rest = characters.substr(at);
  for (std::u32string_view word : currency_words) {
    if (rest.starts_with(word) && (rest == word || !text::is_alphabetic(rest[word.size()]))) {
      return word.size();
    }
  }
  return 0;
}

bool contains_amount(std::u32string_view characters) {
  for (std::size_t at = 0; at < characters.size(); ++at) {
    std::size_t length = currency_length(characters, at);
    if (length == 0) continue;
    std::size_t before = std::min(at, amount_reach);
    if (std::ranges::any_of(characters.substr(at - before, before + length + amount_reach),
                            text::is_ascii_digit)) {
      return true;
    }
  }
  return false;
}

// The lines that the sender wrote: neither empty nor quoted.
std::vector<std::string_view> body_lines(std::string_view body) {
  return filtered(mapped(text::lines(body), text::trim),
                  [](std::string_view line) { return !line.empty() && !line.starts_with('>'); });
}

}  // namespace

MailText::MailText(const EmailMessage& email)
    : subject_(text::lower_composed(email.subject)),
      body_(text::lower_composed(text::first_chars(email.body_text, body_head_chars))) {}

bool MailText::gives_a_code() const {
  return text::contains_any(subject_, code_phrases) ||
         text::contains_any(text::first_chars(body_, code_search_chars), code_phrases);
}

bool MailText::subject_names_an_invoice() const {
  return contains_word(subject_, invoice_terms);
}

bool MailText::body_bills_an_amount() const {
  return contains_word(body_, invoice_terms) && contains_amount(text::to_chars(subject_ + '\n' + body_));
}

bool MailText::says_overdue() const {
  return text::contains_any(subject_, overdue_terms) || text::contains_any(body_, overdue_terms);
}

bool MailText::subject_tracks_a_parcel() const {
  return text::contains_any(subject_, parcel_phrases);
}

bool is_signed_by_a_professional(std::string_view body) {
  std::vector<std::string_view> lines = body_lines(body);
  auto signature = std::span(lines).last(std::min(lines.size(), signature_lines));
  return contains_word(text::lower_composed(text::join(signature, "\n")), professional_terms);
}

}  // namespace plivet::rules
