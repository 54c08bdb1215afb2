#pragma once

#include "app/services/remote_state.hpp"
#include "app/services/services.hpp"
#include "core/buckets.hpp"

// The numbers by which the user and the model name mails.
namespace plivet::remote {

using MailRefs = std::vector<MailRef>;

// The mail that this UID names now.
MailRef inbox_mail(Store& store, std::string_view account_id, uint32_t uid);
// False once any process has found that the inbox's UIDs name other mails.
bool is_current(Store& store, const MailRef& mail);

// The key of the mail's MailSummary, and back.
std::string mail_key(const MailRef& mail);
MailRef mail_of(Store& store, const MailSummary& summary);

// Nothing for a mail that is not current.
std::optional<MailRow> find_inbox_row(Store& store, const MailRef& mail);

// Passes over the numbers that name nothing.
MailRefs resolve_numbers(const MailRefs& numbered, const std::vector<std::size_t>& numbers);
std::optional<std::size_t> number_of(const MailRefs& numbered, const MailRef& mail);

// Sends a text that shows mails numbered from 1, then numbers from 1 again: the mails shown, then the others.
// A text that shows a single mail also names it. Until the text is in the chat, the user goes by the old
// numbers and the mails named before. Where Telegram refused it, they still do; where its answer was lost,
// the text may be on the user's screen or not, so the new numbers hold with no message to read them by, and
// none is read until a text shows numbers again, nor the mail it names until mails are named again. Fails as
// `send_to_chat` does.
void send_new_numbering(const Services& services, std::string_view text,
                        const std::vector<const MailSummary*>& shown, std::span<const MailSummary> summaries);
// Why `numbers_seen` could not tell the numbers by which a message, the chat read up to `seen_up_to`, means
// mails.
enum class UnknownNumbers {
  // Telegram did not tell which message showed the numbers in use, or which one the user had read: no
  // message can be told to have been written with them in view.
  unconfirmed,
  // The message goes by an earlier numbering, of which nothing tells which one it is.
  earlier,
};
UnknownNumbers why_numbers_unknown(const Services& services, std::optional<int64_t> seen_up_to);
// A chat of another bot counts its messages apart: the numbers in use hold there from its start.
void keep_numbers_for_new_chat(const Services& services);

// The numbers by which a message means mails, the chat having been read up to the message `seen_up_to`
// when it was written: those in use, with a number given to each mail worth showing that has none yet, or
// those of an earlier numbering if the latest came after. Nothing when that cannot be told, or that numbering
// is too old to be kept.
std::optional<MailRefs> numbers_seen(const Services& services, std::optional<int64_t> seen_up_to,
                                     std::span<const MailSummary> summaries);

// Numbers the mails that a pass has just brought, among those worth showing, by the numbers that a message
// goes by as `numbers_seen` answers them. Where that is an earlier numbering, each has the same number in it
// as in the latest, by which the next messages go.
void number_new_mails(const Services& services, std::optional<int64_t> seen_up_to, const MailRefs& mails,
                      std::span<const MailSummary> summaries);

// The mails that « range-le » means in a message, the chat read up to `seen_up_to`: those that the latest
// message it had in view named. Nothing when that cannot be told, or that message is too old to be kept.
std::optional<MailRefs> named_last(const Services& services, std::optional<int64_t> seen_up_to);
// Names the mails in answer to a message, the chat read up to `seen_up_to`. The next messages go by them,
// unless that message crossed a naming that its writer had not read: which of the two those mean then cannot
// be told until mails are named again.
void name_mails(const Services& services, MailRefs mails, std::optional<int64_t> seen_up_to);

// For the model, a line for each of the mails that has a number and a summary.
std::vector<std::string> numbered_mail_lines(const MailRefs& mails, const MailRefs& numbered,
                                             std::span<const MailSummary> summaries);
// Likewise for each that is still in its inbox, numbered or not.
std::vector<std::string> mail_list_for_prompt(Store& store, const MailRefs& mails, const MailRefs& numbered);

}  // namespace plivet::remote
