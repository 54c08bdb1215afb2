#pragma once

#include "app/remote/numbering.hpp"
#include "core/command_words.hpp"

namespace plivet::remote {

struct FileOutcome {
  std::vector<std::string> done;  // the subjects, in quotation marks
  std::vector<std::string> errors;
};

// The mails that these numbers name; without numbers, those named last as `named_last` reads them, or nothing
// when which they are cannot be told.
std::optional<MailRefs> mails_to_file(const Services& services, const MailRefs& numbered,
                                      const assistant::Numbers& numbers, std::optional<int64_t> seen_up_to);

// A mail that fails does not stop the others. All lose their pending drafts and are named as `name_mails`
// has it.
FileOutcome file_mail(const Services& services, const MailRefs& mails, Place place,
                      std::optional<int64_t> seen_up_to);

// What moved where, as a sentence that starts in lower case.
std::string filed_sentence(const FileOutcome& outcome, Place place);

}  // namespace plivet::remote
