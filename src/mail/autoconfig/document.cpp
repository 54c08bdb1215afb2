#include "mail/autoconfig/document.hpp"

#include <pugixml.hpp>

#include "base/text.hpp"
#include "mail/providers/presets.hpp"

namespace plivet::autoconfig {
namespace {

struct Server {
  ServerConfig config;
  std::string username;
};

bool is_element(pugi::xml_node node, std::string_view local_name) {
  const std::string_view name = node.name();
  return node.type() == pugi::node_element && name.substr(name.find(':') + 1) == local_name;
}

std::optional<std::string> child_text(pugi::xml_node parent, std::string_view name) {
  const pugi::xml_node first =
      parent.find_child([&](pugi::xml_node child) { return is_element(child, name); }).first_child();
  return text::non_blank(text::to_valid_utf8(first.value()));
}

std::string fill_placeholders(std::string_view pattern, std::string_view address) {
  const auto [local_part, domain] = text::split_first(address, "@").value_or(text::Halves{address, ""});
  std::string filled = text::replace_all(pattern, "%EMAILADDRESS%", address);
  filled = text::replace_all(filled, "%EMAILLOCALPART%", local_part);
  return text::replace_all(filled, "%EMAILDOMAIN%", domain);
}

std::optional<Server> complete_server(pugi::xml_node element, std::string_view address) {
  const auto host = child_text(element, "hostname");
  const auto port = parse_uint16(child_text(element, "port").value_or(""));
  const auto socket_type = child_text(element, "socketType");
  if (!host || !port || (socket_type != "SSL" && socket_type != "STARTTLS")) return std::nullopt;
  return Server{
      .config = {fill_placeholders(*host, address), *port,
                 socket_type == "SSL" ? Security::tls : Security::start_tls},
      .username = fill_placeholders(child_text(element, "username").value_or("%EMAILADDRESS%"), address)};
}

std::optional<Server> parse_server(const pugi::xml_document& document, std::string_view element_name,
                                   std::string_view type, std::string_view address) {
  const pugi::xml_node found = document.find_node([&](pugi::xml_node node) {
    return is_element(node, element_name) && node.attribute("type").value() == type &&
           complete_server(node, address);
  });
  return complete_server(found, address);
}

}  // namespace

std::optional<AccountConfig> read_config(std::string_view xml, std::string_view address) {
  pugi::xml_document document;
  if (!document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_doctype,
                            pugi::encoding_utf8) ||
      document.find_child([](pugi::xml_node node) { return node.type() == pugi::node_doctype; })) {
    return std::nullopt;
  }
  const auto imap = parse_server(document, "incomingServer", "imap", address);
  const auto smtp = parse_server(document, "outgoingServer", "smtp", address);
  if (!imap || !smtp) return std::nullopt;

  AccountConfig account =
      providers::account_from_preset({.imap = imap->config, .smtp = smtp->config}, address);
  account.username = imap->username;
  return account;
}

std::optional<uint16_t> parse_uint16(std::string_view digits) {
  return text::parse_integer<uint16_t>(text::strip_prefix(digits, "+").value_or(digits));
}

}  // namespace plivet::autoconfig
