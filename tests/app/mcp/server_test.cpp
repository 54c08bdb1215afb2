#include "app/mcp/server.hpp"

#include <future>
#include <sstream>

#include "app/store/folders.hpp"
#include "base/json_value.hpp"
#include "support/imap_peer.hpp"
#include "support/mail_server.hpp"

namespace plivet::test {
namespace {

struct McpServer : ::testing::Test, TestApp {
  std::string answers_to(const std::string& lines) {
    std::istringstream input(lines);
    std::ostringstream output;
    mcp::serve(services, input, output);
    return output.str();
  }

  std::optional<std::string> version_agreed(std::string_view params) {
    const std::string request = fmt::format(R"({{"id":1,"method":"initialize","params":{}}})", params);
    return json::text_at(json::read<json::Value>(answers_to(request)), "/result/protocolVersion");
  }
};

TEST_F(McpServer, AnswersEachRequestOnOneCompactLine) {
  const std::string not_json =
      R"({"error":{"code":-32700,"message":"JSON invalide"},"id":null,"jsonrpc":"2.0"})";
  const std::pair<std::string, std::string> cases[] = {
      {" {\"method\": \"ping\", \"id\": 7}\r\n", R"({"id":7,"jsonrpc":"2.0","result":{}})"},
      {R"({"method":"ping","id":null})", R"({"id":null,"jsonrpc":"2.0","result":{}})"},
      {"nonsense", not_json},
      {"{} {}", not_json},
      // A byte-order mark is no white space.
      {"\xEF\xBB\xBF"
       R"({"id":1,"method":"ping"})",
       not_json},
      // Nor is a NUL byte the end of a line: what follows it is no request of its own.
      {std::string(R"({"id":1,"method":"ping"})") + '\0' + R"({"id":2,"method":"ping"})", not_json},
      {std::string(100'000, '[') + std::string(100'000, ']'), not_json},
      // Beyond 64 bits, a number is read as JavaScript reads it rather than refused, but an id comes back
      // as it was written.
      {R"({"id":18446744073709551616,"method":"ping"})",
       R"({"id":18446744073709551616,"jsonrpc":"2.0","result":{}})"},
      {R"({"id":-9223372036854775809,"method":"tools/call","params":{"name":"plivet_get_message",)"
       R"("arguments":{"account_id":"a","uid":18446744073709551616}}})",
       R"({"id":-9223372036854775809,"jsonrpc":"2.0","result":{"content":[{"text":"Argument « uid » )"
       R"(invalide : il faut un nombre entier de 1 à 4294967295.","type":"text"}],"isError":true}})"},
      {R"({"id":1e400,"method":"ping"})", R"({"id":1e400,"jsonrpc":"2.0","result":{}})"},
      {R"({"id":1.50,"method":"nothing"})",
       R"({"error":{"code":-32601,"message":"méthode inconnue : nothing"},"id":1.50,"jsonrpc":"2.0"})"},
      {R"({"id":"é","method":"resources/list"})",
       R"({"error":{"code":-32601,"message":"méthode inconnue : resources/list"},"id":"é","jsonrpc":"2.0"})"},
      {R"({"id":1,"method":"prompts/get","params":["configurer_plivet"]})",
       R"({"error":{"code":-32602,"message":"prompt inconnu"},"id":1,"jsonrpc":"2.0"})"},
      {R"({"id":1,"method":"tools/call","params":{"name":"x"}})",
       R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"Outil inconnu : x. Appelle tools/list )"
       R"(pour la liste.","type":"text"}],"isError":true}})"},
      // A number beyond a double is refused where a tool would read it, and nowhere else.
      {R"({"id":2,"method":"tools/call","params":{"name":"plivet_list_messages","arguments":{"limit":1e400}}})",
       R"({"id":2,"jsonrpc":"2.0","result":{"content":[{"text":"Argument « limit » invalide : nombre hors )"
       R"(limites.","type":"text"}],"isError":true}})"},
      {R"({"id":3,"method":"tools/call","params":{"name":"x","_meta":{"progressToken":1e400}}})",
       R"({"id":3,"jsonrpc":"2.0","result":{"content":[{"text":"Outil inconnu : x. Appelle tools/list )"
       R"(pour la liste.","type":"text"}],"isError":true}})"},
      // So is half of a character, such as a text cut inside an emoji.
      {R"({"id":4,"method":"tools/call","params":{"name":"plivet_search_messages",)"
       R"("arguments":{"query":"merci \ud83d"}}})",
       R"({"id":4,"jsonrpc":"2.0","result":{"content":[{"text":"Argument « query » invalide : un surrogate )"
       R"(isolé, la moitié d'un caractère, dans un texte.","type":"text"}],"isError":true}})"},
      {R"({"id":"\udc00","method":"ping","params":{"_meta":{"note":"\ud83d"}}})",
       R"({"id":"\udc00","jsonrpc":"2.0","result":{}})"},
  };
  for (const auto& [request, answer] : cases) EXPECT_EQ(answers_to(request), answer + '\n');
}

TEST_F(McpServer, WhatHasNoIdRunsNothingAndBytesThatAreNotTextEndIt) {
  const std::string ping = "{\"id\":1,\"method\":\"ping\"}\n";
  const std::string write =
      R"({"method":"tools/call","params":{"name":"plivet_create_folder","arguments":{"path":"Factures"}}})";
  EXPECT_EQ(answers_to("\n \u00a0\r\n7\n[{\"id\":1,\"method\":\"ping\"}]\n" + write + '\n' + ping + "\xff\n" +
                       ping),
            answers_to(ping));
  EXPECT_THAT(store::list_folders(store), IsEmpty());
}

TEST_F(McpServer, AMailServerThatFallsSilentEndsItsCallAndLetsTheNextRequestThrough) {
  ImapPeer silent({"C: ...", "STOP ANSWERING"});
  store_account(*this, silent.account());
  auto answers = std::async([&] {
    return answers_to(R"({"id":1,"method":"tools/call","params":{"name":"plivet_list_server_folders",)"
                      R"("arguments":{"account_id":"alice@example.test","refresh":true}}})"
                      "\n{\"id\":2,\"method\":\"ping\"}\n");
  });
  silent.await_end();
  EXPECT_THAT(
      clock.run_out_for(2min, answers),
      testing::AllOf(HasSubstr("délai dépassé en joignant le serveur"), HasSubstr(R"("isError":true)"),
                     HasSubstr(R"({"id":2,"jsonrpc":"2.0","result":{}})")));
}

TEST_F(McpServer, SpeaksTheClientsVersionOrElseTheLatest) {
  EXPECT_EQ(version_agreed(R"({"protocolVersion":"2025-03-26"})"), "2025-03-26");
  for (const char* params : {R"({"protocolVersion":"2099-01-01"})", R"({"protocolVersion":2})", "null"}) {
    EXPECT_EQ(version_agreed(params), "2025-11-25");
  }
}

}  // namespace
}  // namespace plivet::test
