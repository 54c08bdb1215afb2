#pragma once

#include "app/remote/numbering.hpp"
#include "core/command_words.hpp"

namespace plivet::remote {

struct FileOutcome {
  std::vector<std::string> done;  // the subjects, in quotation marks
  std::vector<std::string> errors;
};

// The mails that these numbers name; without numbers, those mentioned last, or nothing when which they are
// cannot be told.
std::optional<MailRefs> mails_to_file(const Services& services, const MailRefs& numbered,
                                      const assistant::Numbers& numbers);

// A mail that fails does not stop the others. All lose their pending drafts and become the last mentioned.
FileOutcome file_mail(const Services& services, const MailRefs& mails, Place place);

// What moved where, as a sentence that starts in lower case.
std::string filed_sentence(const FileOutcome& outcome, Place place);

}  // namespace plivet::remote
