#include "mail/net/credentials.hpp"

#include "base/encoding.hpp"
#include "support/expect.hpp"

namespace plivet::test {
namespace {

TEST(Credentials, MasksAShortSecretOnlyWhereItStandsAndALongOneEverywhere) {
  struct Case {
    std::string secret;
    std::string words;
    std::string redacted;
  };
  const Case cases[] = {
      {"a", R"(NO [AUTHENTICATIONFAILED] what is "a"? bad password a)",
       R"(NO [AUTHENTICATIONFAILED] what is "***"? bad password ***)"},
      {"a", "bad " + base64_encode("a"), "bad ***"},
      {"é", "mot de passe é refusé", "mot de passe *** refusé"},
      {"hunter2", "LOGIN bob hunter2.", "LOGIN bob ***."},
      {"ab", "abc cab ab", "abc cab ***"},
      {"hunter2", "pass=xhunter2hunter2 hunter22", "pass=x****** ***2"},
  };
  for (const Case& one : cases) {
    EXPECT_EQ(Credentials::password(one.secret).redact(one.words, "bob"), one.redacted) << one.words;
  }
}

}  // namespace
}  // namespace plivet::test
