#include "mail/imap/answers.hpp"

#include <libetpan/mailimap.h>

#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/folders/roles.hpp"

namespace plivet::imap {
namespace {

template <class T>
std::vector<const T*> items_of(const clist* list) {
  std::vector<const T*> items;
  for (const clistcell* cell = list ? list->first : nullptr; cell; cell = cell->next) {
    if (cell->data) items.push_back(static_cast<const T*>(cell->data));
  }
  return items;
}

folders::ListedFolder listed_folder(const mailimap_mailbox_list* line) {
  folders::ListedFolder folder{.path = text::to_valid_utf8(line->mb_name)};
  if (line->mb_delimiter) folder.delimiter = text::to_valid_utf8({&line->mb_delimiter, 1});
  const mailimap_mbx_list_flags* attributes = line->mb_flag;
  if (!attributes) return folder;

  folder.selectable = attributes->mbf_type != MAILIMAP_MBX_LIST_FLAGS_SFLAG ||
                      attributes->mbf_sflag != MAILIMAP_MBX_LIST_SFLAG_NOSELECT;
  for (const auto* attribute : items_of<mailimap_mbx_list_oflag>(attributes->mbf_oflags)) {
    if (!attribute->of_flag_ext) continue;
    // After \Marked or \Unmarked, libetpan no longer knows it.
    if (text::equals_ignore_ascii_case(attribute->of_flag_ext, "Noselect")) folder.selectable = false;
    if (!folder.attribute_role) folder.attribute_role = folders::role_of_attribute(attribute->of_flag_ext);
  }
  return folder;
}

bool holds_seen(const mailimap_msg_att_dynamic& flags) {
  return std::ranges::any_of(items_of<mailimap_flag_fetch>(flags.att_list),
                             [](const mailimap_flag_fetch* flag) {
                               return flag->fl_flag && flag->fl_flag->fl_type == MAILIMAP_FLAG_SEEN;
                             });
}

// The first of each kind that a FETCH response carries.
struct Sections {
  using Section = std::optional<std::string_view>;
  Section header, text, whole;

  static void keep(Section& section, const char* bytes, std::size_t length) {
    if (!section && bytes) section.emplace(bytes, length);
  }

  void add(const mailimap_msg_att_body_section& body) {
    const mailimap_section_spec* name = body.sec_section ? body.sec_section->sec_spec : nullptr;
    if (!name) return keep(whole, body.sec_body_part, body.sec_length);
    if (name->sec_type != MAILIMAP_SECTION_SPEC_SECTION_MSGTEXT) return;
    int part = name->sec_data.sec_msgtext->sec_type;
    // Only asked for in place of the whole header section.
    if (part == MAILIMAP_SECTION_MSGTEXT_HEADER || part == MAILIMAP_SECTION_MSGTEXT_HEADER_FIELDS) {
      keep(header, body.sec_body_part, body.sec_length);
    }
    if (part == MAILIMAP_SECTION_MSGTEXT_TEXT) keep(text, body.sec_body_part, body.sec_length);
  }

  void add(const mailimap_msg_att_static& item) {
    const auto& data = item.att_data;
    switch (item.att_type) {
      case MAILIMAP_MSG_ATT_BODY_SECTION:
        return add(*data.att_body_section);
      case MAILIMAP_MSG_ATT_RFC822:
        return keep(whole, data.att_rfc822.att_content, data.att_rfc822.att_length);
      case MAILIMAP_MSG_ATT_RFC822_HEADER:
        return keep(header, data.att_rfc822_header.att_content, data.att_rfc822_header.att_length);
      case MAILIMAP_MSG_ATT_RFC822_TEXT:
        return keep(text, data.att_rfc822_text.att_content, data.att_rfc822_text.att_length);
    }
  }
};

}  // namespace

std::vector<std::string> capabilities_in(const mailimap& answer) {
  const mailimap_capability_data* announced = answer.imap_connection_info->imap_capability;
  std::vector<std::string> names;
  for (const auto* capability :
       items_of<struct mailimap_capability>(announced ? announced->cap_list : nullptr)) {
    bool is_mechanism = capability->cap_type == MAILIMAP_CAPABILITY_AUTH_TYPE;
    names.push_back(is_mechanism ? "AUTH=" + text::ascii_upper(capability->cap_data.cap_auth_type)
                                 : text::ascii_upper(capability->cap_data.cap_name));
  }
  return names;
}

std::vector<folders::ListedFolder> folders_in(const mailimap& answer) {
  return mapped(items_of<mailimap_mailbox_list>(answer.imap_response_info->rsp_mailbox_list), listed_folder);
}

FolderCounts counts_in(const mailimap& answer) {
  const mailimap_mailbox_data_status* status = answer.imap_response_info->rsp_status;
  FolderCounts counts;
  for (const auto* item : items_of<mailimap_status_info>(status ? status->st_info_list : nullptr)) {
    if (item->st_att == MAILIMAP_STATUS_ATT_MESSAGES) counts.total = item->st_value;
    if (item->st_att == MAILIMAP_STATUS_ATT_UNSEEN) counts.unseen = item->st_value;
  }
  return counts;
}

OpenedFolder opened_folder_in(const mailimap& answer) {
  const mailimap_selection_info& folder = *answer.imap_selection_info;
  return {
      .exists = folder.sel_exists, .uid_validity = folder.sel_uidvalidity, .uid_next = folder.sel_uidnext};
}

Uids search_hits_in(const mailimap& answer) {
  auto hits = items_of<uint32_t>(answer.imap_response_info->rsp_search_result);
  return sorted_unique(mapped(hits, [](const uint32_t* uid) { return *uid; }));
}

std::optional<FetchedMail> fetched_body(const mailimap_msg_att& answer, Fetch what) {
  FetchedMail mail;
  Sections sections;
  for (const auto* item : items_of<mailimap_msg_att_item>(answer.att_list)) {
    if (item->att_type == MAILIMAP_MSG_ATT_ITEM_DYNAMIC) {
      mail.seen = item->att_data.att_dyn && holds_seen(*item->att_data.att_dyn);
    } else if (item->att_type == MAILIMAP_MSG_ATT_ITEM_STATIC) {
      const mailimap_msg_att_static& fixed = *item->att_data.att_static;
      if (fixed.att_type == MAILIMAP_MSG_ATT_UID) mail.uid = fixed.att_data.att_uid;
      sections.add(fixed);
    }
  }
  if (mail.uid == 0) return std::nullopt;
  if (what == Fetch::flags) return mail;

  const Sections::Section& start = what == Fetch::whole ? sections.whole : sections.header;
  if (!start) return std::nullopt;
  std::string_view rest = what == Fetch::whole ? "" : sections.text.value_or("");
  mail.raw.reserve(start->size() + rest.size());
  mail.raw.append(*start).append(rest);
  // A shorter text is the whole of it.
  mail.cut = what == Fetch::preview && rest.size() >= preview_length;
  return mail;
}

uint32_t sequence_number_of(const mailimap_msg_att& answer) {
  return answer.att_number;
}

}  // namespace plivet::imap
