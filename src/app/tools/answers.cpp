#include "app/tools/answers.hpp"

#include "app/tools/lookups.hpp"
#include "base/lists.hpp"
#include "core/buckets.hpp"

namespace plivet::tools {
namespace {

constexpr std::size_t most_body_chars = 20'000;

struct WholeMail {
  MailItem item;
  std::vector<Address> to;
  std::vector<Address> cc;
  std::string body;
  bool has_attachments = false;
  std::optional<std::vector<AttachmentInfo>> attachments;
  std::string_view note = third_party_note;
};
PLIVET_RECORD(WholeMail, (item, flatten), to, cc, body, has_attachments, (attachments, omit_absent), note)

std::string address_text(const Address& address) {
  return address.name ? fmt::format("{} ({})", *address.name, address.email) : address.email;
}

std::string facts_of(const MailItem& mail) {
  std::vector<std::string> facts{
      fmt::format("account_id {}, uid {}, folder « {} »", mail.account_id, mail.uid, mail.folder)};
  if (mail.seen == false) facts.emplace_back("non lu");
  if (mail.bucket) facts.emplace_back(bucket_label(*mail.bucket));
  if (mail.category) facts.emplace_back(id_of(*mail.category));
  if (mail.importance > Importance::normal)
    facts.push_back(fmt::format("importance {}", id_of(*mail.importance)));
  if (mail.plivet_folder) facts.push_back(fmt::format("classé dans « {} »", *mail.plivet_folder));
  return text::join(facts, " · ");
}

// On one line, so that no subject can pass for another entry.
std::string mail_line(const MailItem& mail) {
  return text::collapse_spaces(fmt::format("[{}] {} · {} · « {} »{}", facts_of(mail), to_rfc3339_z(mail.date),
                                           address_text({mail.from_name, mail.from_email}), mail.subject,
                                           mail.summary ? " — " + *mail.summary : ""));
}

std::string attachments_text(const WholeMail& mail) {
  if (!mail.attachments) return mail.has_attachments ? "oui (plivet_read_server_message les liste)" : "";
  auto describe = [](const AttachmentInfo& file) {
    return fmt::format("part {} « {} » ({} octets{})", file.part, file.name, file.size,
                       file.runnable ? ", programme exécutable" : "");
  };
  return text::join(mapped(*mail.attachments, describe), ", ");
}

std::string markdown_of(const WholeMail& mail) {
  const Field fields[] = {
      {"De", address_text({mail.item.from_name, mail.item.from_email})},
      {"À", text::join(mapped(mail.to, address_text), ", ")},
      {"Cc", text::join(mapped(mail.cc, address_text), ", ")},
      {"Date", to_rfc3339_z(mail.item.date)},
      {"Objet", mail.item.subject},
      {"Résumé", mail.item.summary.value_or("")},
      {"Pièces jointes", attachments_text(mail)},
  };
  return fmt::format("{}\n\n{}", facts_of(mail.item),
                     third_party_block(header_lines(fields) + "\n" + mail.body));
}

}  // namespace

std::string third_party_block(std::string_view text) {
  return fmt::format("{}\n<contenu_tiers>\n{}\n</contenu_tiers>", third_party_note,
                     text::defused_tags(text::trim_end(text)));
}

std::string_view bucket_label(Bucket bucket) {
  constexpr std::string_view labels[] = {"À répondre", "À vérifier", "Rangés", "Spam"};
  return labels[static_cast<std::size_t>(bucket)];
}

std::string choice_text(Store& store, const Choice& choice) {
  std::vector<std::string> parts;
  if (choice.bucket) parts.push_back(fmt::format("boîte « {} »", bucket_label(*choice.bucket)));
  if (choice.category) parts.push_back(fmt::format("catégorie {}", id_of(*choice.category)));
  if (choice.folder_id)
    parts.push_back(fmt::format("dossier « {} »", path_of_folder(store, *choice.folder_id)));
  return parts.empty() ? "tri automatique" : text::join(parts, ", ");
}

MailItem server_item(std::string_view folder, uint32_t uid, std::optional<bool> seen,
                     const EmailMessage& mail) {
  return {.account_id = mail.account_id,
          .uid = uid,
          .folder = std::string(folder),
          .date = mail.date,
          .from_name = mail.from.name,
          .from_email = mail.from.email,
          .subject = mail.subject,
          .seen = seen};
}

MailItem inbox_item(const MailRow& row, const FolderPaths& folder_paths) {
  MailItem item = server_item(inbox_folder, row.uid, row.seen, row.email);
  item.bucket = assistant::bucket_of(row);
  item.category = row.category();
  if (row.classification) item.importance = row.classification->importance;
  item.summary = row.summary;
  if (row.folder_id && folder_paths.contains(*row.folder_id))
    item.plivet_folder = folder_paths.at(*row.folder_id);
  return item;
}

std::string mail_lines(const std::vector<MailItem>& mails) {
  return bullet_list(mapped(mails, mail_line), "Aucun mail.");
}

std::string mail_listing(const std::vector<MailItem>& mails, std::size_t total, Format format) {
  if (format == Format::json) return json_listing(mails, total, third_party_note);
  if (total == 0) return "Aucun mail.";
  return fmt::format("{} mail(s) sur {}, du plus récent au plus ancien.\n\n{}", mails.size(), total,
                     third_party_block(mail_lines(mails)));
}

std::string whole_mail(const MailItem& item, const EmailMessage& mail,
                       const std::optional<std::vector<AttachmentInfo>>& attachments, Format format) {
  const WholeMail whole{
      item,       mail.to, mail.cc, text::ellipsize(mail.body_text, most_body_chars), mail.has_attachments,
      attachments};
  return format == Format::json ? json::write(whole) : markdown_of(whole);
}

std::string header_lines(std::span<const Field> fields) {
  std::string lines;
  for (const auto& [name, value] : fields) {
    if (!value.empty()) lines += fmt::format("{} : {}\n", name, text::collapse_spaces(value));
  }
  return lines;
}

std::string bullet_list(const std::vector<std::string>& lines, std::string_view when_empty) {
  return lines.empty() ? std::string(when_empty) : "- " + text::join(lines, "\n- ");
}

}  // namespace plivet::tools
