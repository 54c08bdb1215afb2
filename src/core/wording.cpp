#include "core/wording.hpp"

#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::assistant {
namespace {

// Twelve lines this wide, with the counts around them, still make one Telegram message, by whose id the
// user's numbers are read.
constexpr std::size_t subject_chars = 90;
constexpr std::size_t sender_chars = 60;
constexpr std::size_t shown_filed_mails = 15;
constexpr std::string_view subject_prefixes[] = {"re:", "re :", "tr:", "tr :", "fw:", "fwd:", "aw:"};
constexpr std::string_view drafting_offer = "\nDis-moi « prépare les réponses » et je les rédige.";

struct Counts {
  std::size_t answer, check, filed, spam;
};

Counts count_buckets(std::span<const MailSummary> mails) {
  auto count = [&](Bucket bucket) { return mails_in_bucket(mails, bucket).size(); };
  return {count(Bucket::answer), count(Bucket::check), count(Bucket::filed), count(Bucket::spam)};
}

std::string counted(std::size_t count, std::string_view noun) {
  return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

std::string counts_line(std::size_t total, const Counts& counts) {
  std::string line = counted(total, "mail") + " : ";
  line += counts.answer > 0 ? fmt::format("{} à répondre", counts.answer) : "rien à répondre";
  if (counts.check > 0) line += fmt::format(", {} à vérifier", counts.check);
  if (counts.filed + counts.spam > 0) line += ", " + counted(counts.filed + counts.spam, "rangé");
  if (counts.spam > 0) line += fmt::format(" (dont {})", counted(counts.spam, "spam"));
  return line + ".";
}

// On one line, so that no subject can pass for another mail; without its "Re:", its bracketed tags and its
// final punctuation; 90 characters at most. A tag in front, « [Projet] Devis », names the list or the project
// that the subject follows.
std::string short_subject(std::string_view whole) {
  const std::string line = text::collapse_spaces(whole);
  std::string_view subject = line;
  auto opens_subject = [&](std::string_view prefix) {
    return text::starts_with_ignore_ascii_case(subject, prefix);
  };
  for (;;) {
    if (const std::string_view* prefix = find_first(subject_prefixes, opens_subject)) {
      subject = text::trim_start(subject.substr(prefix->size()));
    } else if (const std::size_t tag_end = subject.find(']');
               subject.starts_with('[') && tag_end != std::string_view::npos) {
      subject = text::trim_start(subject.substr(tag_end + 1));
    } else {
      break;
    }
  }
  subject = text::trim_end_chars(text::trim(subject.substr(0, subject.find('['))), U".?!…:; ");
  return std::string(text::first_chars(subject, subject_chars));
}

// A sender names itself as long as it likes.
std::string short_sender(std::string_view sender) {
  return text::ellipsize(text::collapse_spaces(sender), sender_chars);
}

std::string_view bucket_label(Bucket bucket) {
  constexpr std::string_view labels[] = {"à répondre", "à vérifier", "rangé", "spam"};
  return labels[static_cast<std::size_t>(bucket)];
}

std::string_view importance_word(std::optional<Importance> importance) {
  if (importance == Importance::critical) return "urgent";
  return importance == Importance::high ? "important" : "normal";
}

std::string context_line(std::size_t number, const MailSummary& mail) {
  std::string line = fmt::format("{}. [{}, {}{}] De : {} · Objet : {}", number, bucket_label(bucket_of(mail)),
                                 importance_word(mail.importance), mail.answered ? ", déjà répondu" : "",
                                 short_sender(mail.sender), short_subject(mail.subject));
  if (mail.summary && !mail.summary->empty()) line += " · Résumé : " + text::collapse_spaces(*mail.summary);
  return line;
}

// A line for each mail, and a heading wherever the bucket changes.
std::vector<std::string> numbered_sections(const std::vector<const MailSummary*>& mails) {
  std::vector<std::string> lines;
  std::size_t number = 0;
  std::optional<Bucket> section;
  for (const MailSummary* mail : mails) {
    if (Bucket bucket = bucket_of(*mail); std::exchange(section, bucket) != bucket) {
      lines.emplace_back(bucket == Bucket::answer ? "\nÀ répondre :" : "\nÀ vérifier :");
    }
    lines.push_back(fmt::format("{}. {}{} — {}", ++number,
                                mail->importance == Importance::critical ? "‼ " : "",
                                short_sender(mail->sender), short_subject(mail->subject)));
  }
  return lines;
}

}  // namespace

std::optional<std::string> digest_text(std::string_view first_line, std::span<const MailSummary> mails) {
  if (mails.empty()) return std::nullopt;
  Counts counts = count_buckets(mails);
  std::vector<std::string> lines{std::string(first_line), counts_line(mails.size(), counts)};

  const std::vector<const MailSummary*> listed = digest_mails(mails);
  append(lines, numbered_sections(listed));
  if (std::size_t others = counts.answer + counts.check - listed.size()) {
    lines.push_back(fmt::format("… et {} autres dans l'application.", others));
  }
  if (counts.answer > 0) lines.emplace_back(drafting_offer);
  return text::join(lines, "\n");
}

std::string new_mail_text(std::string_view opening, std::span<const MailSummary> new_mails,
                          std::span<const MailSummary> all_mails) {
  const std::vector<const MailSummary*> listed = digest_mails(new_mails);
  std::vector<std::string> lines{fmt::format("{} · {} {} à traiter", opening, listed.size(),
                                             listed.size() == 1 ? "nouveau mail" : "nouveaux mails")};
  append(lines, numbered_sections(listed));

  const Counts fresh = count_buckets(new_mails);
  const Counts all = count_buckets(all_mails);
  std::vector<std::string> waiting;
  if (all.answer > fresh.answer) waiting.push_back(fmt::format("{} à répondre", all.answer - fresh.answer));
  if (all.check > fresh.check) waiting.push_back(fmt::format("{} à vérifier", all.check - fresh.check));
  if (!waiting.empty()) lines.push_back(fmt::format("\nDéjà là avant : {}.", text::join(waiting, ", ")));
  if (fresh.answer > 0) lines.emplace_back(drafting_offer);
  return text::join(lines, "\n");
}

std::string importance_words(std::span<const MailSummary> mails, const std::vector<std::string>& shown_keys) {
  Counts counts = count_buckets(mails);
  std::string context = fmt::format("{} mails : {} à répondre, {} à vérifier, {} rangés, {} spams.",
                                    mails.size(), counts.answer, counts.check, counts.filed, counts.spam);
  for (std::size_t index = 0; index < shown_keys.size(); ++index) {
    if (const MailSummary* mail = find_by(mails, &MailSummary::key, shown_keys[index])) {
      context += '\n' + context_line(index + 1, *mail);
    }
  }
  return context;
}

std::vector<std::string> shown_mail_keys(std::vector<std::string> previous,
                                         std::span<const MailSummary> mails) {
  for (const MailSummary* mail : digest_mails(mails)) append_unique(previous, mail->key);
  std::size_t taken = 0;
  for (const MailSummary& mail : mails) {
    Bucket bucket = bucket_of(mail);
    if (bucket != Bucket::filed && bucket != Bucket::spam) continue;
    append_unique(previous, mail.key);
    if (++taken == shown_filed_mails) break;
  }
  return previous;
}

std::vector<MailSummary> find_by_key(std::span<const MailSummary> mails,
                                     const std::vector<std::string>& keys) {
  std::vector<MailSummary> found;
  for (const MailSummary& mail : mails) {
    if (contains(keys, mail.key)) found.push_back(mail);
  }
  return found;
}

}  // namespace plivet::assistant
