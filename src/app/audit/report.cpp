#include "app/audit/report.hpp"

#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::audit {
namespace {

std::string section(std::string_view title, const std::vector<std::string>& items) {
  std::string markdown = fmt::format("\n## {}\n", title);
  for (const std::string& item : items) markdown += fmt::format("- {}\n", item);
  return markdown;
}

// Folder names come from the server, and one that holds a line break would begin a line of its own.
std::string describe_similar(const std::vector<Counted>& folders) {
  return text::join(mapped(folders,
                           [](const Counted& folder) {
                             return fmt::format("{} ({})", text::on_one_line(folder.first), folder.second);
                           }),
                    "  ·  ");
}

std::string describe_group(const AuditGroup& group) {
  std::string item = fmt::format("{} : {} mail(s) — chemin exact « {} »", text::on_one_line(group.display),
                                 group.mails.size(), text::on_one_line(group.path));
  // On one line each, so that no subject can pass for another entry; its spaces are the mail's own.
  for (const AuditMail& mail : group.mails) {
    item += "\n  - " + text::on_one_line(fmt::format("uid {} · {} — {}", mail.uid, mail.from, mail.subject));
  }
  return item;
}

std::string describe_sender(const Counted& sender) {
  return text::on_one_line(fmt::format("{} : {}", sender.first, sender.second));
}

std::string report_group_section(std::string_view title, const std::vector<AuditGroup>& groups) {
  std::size_t mails = 0;
  for (const AuditGroup& group : groups) mails += group.mails.size();
  return section(fmt::format("{} ({})", title, mails), mapped(groups, describe_group));
}

}  // namespace

std::string report_markdown(const AuditReport& report) {
  std::string markdown =
      fmt::format("# État des lieux — {} ({} dossiers)\n\n", report.account, report.folders);
  markdown += fmt::format("Réception : {} mails ({} analysés). Doublons exacts : {}.\n", report.inbox_total,
                          report.inbox_scanned, report.duplicates);
  markdown +=
      section(fmt::format("Dossiers vides, sans sous-dossier ({})", report.empty.size()),
              mapped(report.empty, [](const auto& folder) { return text::on_one_line(folder.second); }));
  if (!report.similar.empty())
    markdown += section("Noms très proches", mapped(report.similar, describe_similar));
  if (!report.untidy_names.empty())
    markdown += section("Noms avec des espaces en trop", mapped(report.untidy_names, text::on_one_line));
  markdown +=
      report_group_section("Déjà dans un dossier, mais encore dans la réception", report.already_filed);
  markdown += report_group_section("L'expéditeur a déjà son dossier", report.by_sender);
  markdown += section("Sans dossier évident : expéditeurs les plus fréquents",
                      mapped(report.unsorted_senders, describe_sender));
  return markdown;
}

}  // namespace plivet::audit
