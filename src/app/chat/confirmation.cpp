#include "app/chat/confirmation.hpp"

#include "app/chat/toolbox.hpp"
#include "app/compose/replies.hpp"
#include "app/mailbox/session.hpp"
#include "app/mirror/fetch.hpp"
#include "app/reader/raw_message.hpp"
#include "app/store/mail_cache.hpp"
#include "app/tools/answers.hpp"
#include "app/tools/folder_tools.hpp"
#include "app/tools/lookups.hpp"
#include "app/tools/rule_tools.hpp"
#include "app/tools/sending_tools.hpp"
#include "app/tools/server_mail_tools.hpp"
#include "base/json_value.hpp"
#include "base/lists.hpp"
#include "mail/imap/operations.hpp"
#include "mail/parse/attachments.hpp"
#include "mail/parse/message.hpp"
#include "mail/smtp/headers.hpp"

namespace plivet::chat {
namespace {

constexpr std::string_view reply_tool = "plivet_send_reply";
constexpr std::string_view writing_tool = "plivet_write_email";
constexpr std::string_view moving_tool = "plivet_move_server_messages";
constexpr std::string_view tools_asking_for_approval[] = {reply_tool, writing_tool, moving_tool,
                                                          "plivet_move_server_folder_contents"};

// With the tool's own reader, so that what the user is shown is what the tool will understand.
template <class Arguments>
Arguments read_as(const json::Raw& arguments) {
  return tools::read_arguments<Arguments>(json::Document(arguments.text).root());
}

std::string listed(const std::optional<tools::Addresses>& addresses) {
  return addresses ? text::join(addresses->list, ", ") : "";
}

std::string sending_mode(const tools::SendTime& time) {
  if (auto at = text::non_blank(time.send_at)) return fmt::format("envoi programmé ({})", *at);
  if (time.in_minutes) return fmt::format("envoi dans {} min", *time.in_minutes);
  return "envoi immédiat";
}

std::string mode_of(const tools::WriteEmail& mail) {
  if (mail.mode == tools::WriteMode::send) return sending_mode(mail.time);
  return mail.mode == tools::WriteMode::draft ? "brouillon, sans envoi" : "aperçu, sans envoi";
}

// What a forward brings along: the mail goes by its number alone, which tells the user nothing.
struct Forwarding {
  std::string mail;
  std::string subject;
  std::vector<std::string> files;
};

Forwarding forwarding(const Services& services, const std::string& account_id,
                      const tools::Forwarded& forward) {
  const tools::ServerFolder folder =
      tools::named_server_folder(services, account_id, "forward.folder", forward.folder);
  const std::string raw = reader::fetch_raw_message(services, account_id, folder.path, forward.uid.value);
  const EmailMessage email = value_or_fail(
      parse::parse_message(raw, account_id, std::to_string(forward.uid.value), services.clock.now()),
      "mail à transférer illisible");
  return {fmt::format("« {} » de {}, dans « {} »", email.subject, email.from.readable(), folder.display),
          smtp::forward_subject(email.subject), mapped(parse::list_files_to_pass_on(raw), &Attachment::name)};
}

std::string describe_mail(const Services& services, const tools::WriteEmail& mail) {
  const AccountConfig account = tools::named_account(services.store, mail.account_id);
  std::string subject = mail.subject;
  std::vector<std::string> files = mail.extras.attachments.value_or(std::vector<std::string>());
  std::string forwarded;
  if (const auto& forward = mail.forward) {
    forwarded = fmt::format("le mail {} de « {} »", forward->uid.value, forward->folder);
    best_effort([&] {
      Forwarding brought = forwarding(services, account.id, *forward);
      forwarded = std::move(brought.mail);
      if (text::is_blank(subject)) subject = std::move(brought.subject);
      files.insert(files.begin(), brought.files.begin(), brought.files.end());
    });
  }
  const tools::Field fields[] = {
      {"Mode", mode_of(mail)},
      {"De", account.email},
      {"À", listed(mail.to)},
      {"Cc", listed(mail.extras.cc)},
      {"Cci", listed(mail.extras.bcc)},
      {"Objet", subject},
      {"Pièces jointes", text::join(files, ", ")},
      {"Transfère", forwarded},
  };
  return tools::header_lines(fields) + "\n" + mail.body;
}

// A reply names neither its recipients nor its subject: they come from the mail that it answers.
tools::WriteEmail as_mail(Store& store, const tools::SendReply& reply) {
  const MailRow answered = tools::named_mail(store, reply.mail);
  const std::string& account_id = answered.email.account_id;
  compose::ReplyPreview preview = compose::reply_preview(store, account_id, answered.uid, std::nullopt);
  tools::WriteEmail mail{.account_id = account_id,
                         .mode = tools::WriteMode::send,
                         .to = {{preview.to}},
                         .subject = preview.subject,
                         .body = reply.body,
                         .extras = reply.extras,
                         .time = reply.time};
  if (reply.reply_all) {
    if (reply.extras.cc) append(preview.others, reply.extras.cc->list);
    mail.extras.cc = tools::Addresses{preview.others};
  }
  return mail;
}

// The mails go by their numbers, which tell the user nothing: the first ones are named.
constexpr std::size_t mails_named = 10;

std::string describe_move(const Services& services, const tools::MoveServerMessages& call) {
  const std::string account_id = tools::named_account(services.store, call.move.account_id).id;
  const tools::ServerFolder from = tools::named_server_folder(services, account_id, "from", call.move.from);
  const tools::ServerFolder to = tools::named_server_folder(services, account_id, "to", call.move.to);
  // Those that the move would take: the server is asked which it holds.
  const Uids uids = tools::named_server_mails(services, from, "uids", call.uids);

  mailbox::AccountSession opened = mailbox::open_account_session(services, account_id);
  opened.session.examine(from.path);
  Uids first = uids;
  keep_first(first, mails_named);
  const auto mails = sync::parse_fetched(imap::fetch_mails(opened.session, first, imap::Fetch::headers),
                                         account_id, services.clock.now());
  best_effort([&] { opened.session.logout(); });

  const tools::Field fields[] = {{"Depuis", from.display}, {"Vers", to.display}};
  std::string lines = tools::header_lines(fields);
  for (const ParsedMail& mail : mails) {
    lines +=
        text::collapse_spaces(fmt::format("- « {} » de {}", mail.email.subject, mail.email.from.readable())) +
        '\n';
  }
  if (uids.size() > first.size()) lines += fmt::format("… et {} autre(s)\n", uids.size() - first.size());
  return lines;
}

std::string list_arguments(const json::Raw& arguments) {
  const auto object = json::read<json::Value>(arguments.text);
  std::string lines;
  for (const auto& member : object.items()) {
    if (member.key() == "user_approved" || member.value().is_null()) continue;
    const std::string value = json::text_at(member.value(), "").value_or(json::write(member.value()));
    lines += text::collapse_spaces(fmt::format("{} : {}", member.key(), value)) + '\n';
  }
  return lines;
}

// A mail whose arguments make no sense is shown as they stand, like the call of any other tool.
std::string describe_call(const Services& services, std::string_view tool, const json::Raw& arguments) {
  Store& store = services.store;
  std::optional<std::string> description;
  best_effort([&] {
    if (tool == writing_tool) description = describe_mail(services, read_as<tools::WriteEmail>(arguments));
    if (tool == reply_tool)
      description = describe_mail(services, as_mail(store, read_as<tools::SendReply>(arguments)));
    if (tool == moving_tool)
      description = describe_move(services, read_as<tools::MoveServerMessages>(arguments));
    // An id alone would not tell the user what goes.
    if (tool == "plivet_remove_rule")
      description = "Règle : " + tools::rule_text(store, read_as<tools::RemoveRule>(arguments).id);
    if (tool == "plivet_remove_folder") {
      const LocalFolder folder =
          tools::named_folder(store, "folder", read_as<tools::RemoveFolder>(arguments).folder);
      description = "Dossier : " + tools::path_of_folder(store, folder.id);
    }
  });
  return description ? *description : list_arguments(arguments);
}

// The numbering of a folder whose mails a call names by UID. That of the inbox is the one that the store
// knows it by, which changes once any process has seen the server renumber it; no passage follows that of
// another folder, so the server is asked for it.
uint32_t numbering_of(const Services& services, std::string_view account_id, std::string_view folder) {
  if (folder == inbox_folder) return store::stored_uid_validity(services.store, account_id, folder);
  mailbox::AccountSession opened = mailbox::open_account_session(services, account_id);
  const uint32_t numbering = opened.session.examine(folder).uid_validity;
  best_effort([&] { opened.session.logout(); });
  return numbering;
}

// The folders whose mails the call names by UID, with their numbering.
std::vector<NumberedFolder> numbered_folders(const Services& services, std::string_view tool,
                                             const json::Raw& arguments) {
  Store& store = services.store;
  std::vector<NumberedFolder> folders;
  // A server gives no folder the numbering 0: it stands for one that could not be read, which the agreement
  // then refuses rather than acting on UIDs it cannot check.
  auto add = [&](std::string account_id, std::string folder) {
    const uint32_t numbering =
        best_effort([&] { return numbering_of(services, account_id, folder); }).value_or(0);
    folders.push_back({std::move(account_id), std::move(folder), numbering});
  };
  auto add_server_folder = [&](std::string_view account, std::string_view argument, std::string_view folder) {
    const std::string account_id = tools::named_account(store, account).id;
    add(account_id, tools::named_server_folder(services, account_id, argument, folder).path);
  };
  // Arguments that make no sense name no mail: the tool will refuse them.
  best_effort([&] {
    if (tool == reply_tool)
      add(tools::named_mail(store, read_as<tools::SendReply>(arguments).mail).email.account_id,
          std::string(inbox_folder));
    if (tool == moving_tool) {
      const auto move = read_as<tools::MoveServerMessages>(arguments).move;
      add_server_folder(move.account_id, "from", move.from);
    }
    if (tool == writing_tool) {
      const auto mail = read_as<tools::WriteEmail>(arguments);
      if (mail.forward) add_server_folder(mail.account_id, "forward.folder", mail.forward->folder);
    }
  });
  return folders;
}

}  // namespace

PendingAction pending_action(const Services& services, const std::string& tool, const json::Raw& arguments,
                             const std::optional<std::string>& why) {
  // On one line, the model's words cannot pass for the lines below or push them out of sight.
  const std::string reason = text::ellipsize(text::collapse_spaces(why.value_or("")), 300);
  // Read before the mails that the user will agree to are described: a renumbering in between is then seen.
  std::vector<NumberedFolder> folders = numbered_folders(services, tool, arguments);
  const std::string summary =
      fmt::format("{}\n\n{}\n{}", reason, tool_label(tool), describe_call(services, tool, arguments));
  return {tool, arguments, std::string(text::trim(summary)), std::move(folders)};
}

json::Raw approved_arguments(const PendingAction& action) {
  auto arguments = json::read<json::Value>(action.arguments.text);
  if (contains(tools_asking_for_approval, action.tool) && arguments.is_object())
    arguments["user_approved"] = true;
  return {json::write(arguments)};
}

bool sends_mail(std::string_view tool, const json::Raw& arguments) {
  if (tool != writing_tool) return tool == reply_tool;
  return best_effort([&] { return read_as<tools::WriteEmail>(arguments).mode; }) == tools::WriteMode::send;
}

void require_same_mails(const Services& services, const PendingAction& action) {
  for (const NumberedFolder& named : action.numbered_folders) {
    if (named.uid_validity == 0) {
      fail(
          "rien n'est fait : le serveur n'a pas pu dire, quand cette action a été proposée, sous quelle "
          "numérotation le dossier « {} » tenait ses mails, et ses numéros peuvent désigner d'autres mails "
          "maintenant. Relève le compte, puis redemande-la.",
          named.folder);
    }
    if (numbering_of(services, named.account_id, named.folder) == named.uid_validity) continue;
    fail(
        "rien n'est fait : le serveur a renuméroté le dossier « {} » depuis que cette action a été proposée, "
        "et ses numéros peuvent désigner d'autres mails maintenant. Relève le compte, puis redemande-la.",
        named.folder);
  }
}

}  // namespace plivet::chat
