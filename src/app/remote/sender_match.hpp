#pragma once

#include "app/remote/numbering.hpp"

// Guesses which of the numbered mails a message means when it gives no number.
namespace plivet::remote {

// Those whose sender's name it comes closest to spelling. None when two senders fit equally well.
MailRefs mails_of_named_sender(Store& store, std::string_view message, const MailRefs& numbered,
                               std::span<const MailSummary> summaries);

// The mail to answer or to check, if there is just one.
MailRefs sole_waiting_mail(Store& store, const MailRefs& numbered, std::span<const MailSummary> summaries);

}  // namespace plivet::remote
