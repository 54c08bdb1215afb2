#pragma once

#include "app/services/remote_state.hpp"
#include "app/services/services.hpp"

namespace plivet::toast {

// With a mail, the notification has buttons that file, open or delete it; without, a click only brings the
// window up. A failure to show it is logged.
void show_mail_toast(const Services& services, std::string title, std::string text,
                     const std::optional<MailRef>& mail);

// The subject, or a stand-in for a blank one.
std::string subject_line(std::string_view subject);

}  // namespace plivet::toast
