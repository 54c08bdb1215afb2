#pragma once

#include "app/remote/numbering.hpp"

// Guesses which of the numbered mails a message means when it gives no number.
namespace plivet::remote {

struct NamedMails {
  MailRefs mails;  // of the senders whose names it comes closest to spelling, none if it names nobody
  bool one_sender = false;
};
NamedMails mails_of_named_sender(Store& store, std::string_view message, const MailRefs& numbered,
                                 std::span<const MailSummary> summaries);

// The mail to answer or to check, if there is just one.
MailRefs sole_waiting_mail(Store& store, const MailRefs& numbered, std::span<const MailSummary> summaries);

}  // namespace plivet::remote
