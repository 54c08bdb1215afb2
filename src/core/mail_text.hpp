#pragma once

#include "core/email.hpp"

// What the words of a mail give away, in French and in English.
namespace plivet::rules {

// The subject and the start of the body, lower-cased once for all the tests.
class MailText {
 public:
  explicit MailText(const EmailMessage& email);

  bool gives_a_code() const;
  bool subject_names_an_invoice() const;
  bool body_bills_an_amount() const;
  bool says_overdue() const;
  bool subject_tracks_a_parcel() const;

 private:
  std::string subject_;
  std::string body_;
};

// By a lawyer, a notary, a bailiff or an accountant.
bool is_signed_by_a_professional(std::string_view body);

}  // namespace plivet::rules
