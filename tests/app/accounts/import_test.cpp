#include "app/accounts/import.hpp"

#include "app/store/accounts.hpp"
#include "support/test_app.hpp"

namespace plivet::test {
namespace {

using platform::RegistryValue;
using Type = RegistryValue::Type;

RegistryValue wide(std::string_view value, Type type = Type::text) {
  std::string bytes;
  for (char32_t character : text::to_chars(value))
    bytes += {static_cast<char>(character), static_cast<char>(character >> 8)};
  return {type, bytes + std::string(2, '\0')};
}

constexpr std::string_view prefs = R"(// Mozilla User Preferences
user_pref("mail.accountmanager.accounts", "pop,clear,ok,missing");
user_pref("mail.account.pop.server", "s1");
user_pref("mail.account.pop.identities", "i1");
user_pref("mail.account.clear.server", "s2");
user_pref("mail.account.clear.identities", "i1");
user_pref("mail.account.ok.server", "s3");
user_pref("mail.account.ok.identities", "i2,i1");
user_pref("mail.identity.i1.useremail", "refused@a.example");
user_pref("mail.identity.i2.useremail", "Zoe@A.example");
user_pref("mail.identity.i2.smtpServer", "");
user_pref("mail.server.s1.type", "pop3");
user_pref("mail.server.s1.hostname", "pop.a.example");
user_pref("mail.server.s1.socketType", 3);
user_pref("mail.server.s2.type", "imap");
user_pref("mail.server.s2.hostname", "imap.a.example");
user_pref("mail.server.s2.socketType", 0);
user_pref("mail.server.s3.type", "imap");
user_pref("mail.server.s3.hostname", "imap.a.example");
user_pref("mail.server.s3.socketType", 2);
user_pref("mail.server.s3.port", 70000);
user_pref("mail.server.s3.name", "Zoé, \"pro\"");
user_pref("mail.server.s3.userName", "CORP\\zoe");
user_pref("mail.smtp.defaultserver", "m1");
user_pref("mail.smtpserver.m1.hostname", "smtp.a.example");
user_pref("mail.smtpserver.m1.try_ssl", 3);
user_pref("mail.smtpserver.m1.port", 2465);
)";

class Import : public testing::Test, protected TestApp {
 protected:
  void add_to_outlook(std::string_view version, std::string_view entry,
                      std::map<std::string, RegistryValue> values) {
    std::string path = fmt::format(
        R"(Software\Microsoft\Office\{}\Outlook\Profiles\Outlook\9375CFF0413111d3B88A00104B2A6676\{})",
        version, entry);
    values.merge(std::map<std::string, RegistryValue>{{"IMAP Server", wide("imap.b.example")},
                                                      {"SMTP Server", wide("smtp.b.example")}});
    for (auto& [name, value] : values) registry.set(path, name, value);
  }
};

TEST_F(Import, ReadsThunderbirdsEncryptedImapAccountsFromEitherFolder) {
  EXPECT_THAT(accounts::scan_imports(services), IsEmpty());
  put_file(*platform.folders.home / ".thunderbird/profiles.ini", "");
  put_file(*platform.folders.home / ".thunderbird/x.default/prefs.js", prefs);
  put_file(*platform.folders.roaming_data / "Thunderbird/Profiles/y/prefs.js", prefs);
  put_file(*platform.folders.roaming_data / "Thunderbird/Profiles/z/prefs.js", std::string(prefs) + "\xff");

  AccountConfig zoe{"zoe@a.example",
                    R"(Zoé, "pro")",
                    "Zoe@A.example",
                    R"(CORP\zoe)",
                    {"imap.a.example", 143, Security::start_tls},
                    {"smtp.a.example", 2465, Security::tls}};
  EXPECT_THAT(accounts::scan_thunderbird(platform.folders), ElementsAre(zoe, zoe));
}

TEST_F(Import, TakesTheHostAndUserNameAServerWasChangedTo) {
  put_file(*platform.folders.home / ".thunderbird/x/prefs.js", R"(
user_pref("mail.accountmanager.accounts", "a1");
user_pref("mail.account.a1.server", "s1");
user_pref("mail.account.a1.identities", "i1");
user_pref("mail.identity.i1.useremail", "zoe@a.example");
user_pref("mail.identity.i1.smtpServer", "m1");
user_pref("mail.server.s1.type", "imap");
user_pref("mail.server.s1.hostname", "imap.old.example");
user_pref("mail.server.s1.realhostname", "imap.new.example");
user_pref("mail.server.s1.userName", "zoe.old");
user_pref("mail.server.s1.realuserName", "zoe.new");
user_pref("mail.server.s1.socketType", 3);
user_pref("mail.smtpserver.m1.hostname", "smtp.new.example");
user_pref("mail.smtpserver.m1.try_ssl", 2);
)");

  auto found = accounts::scan_thunderbird(platform.folders);
  ASSERT_THAT(found, SizeIs(1));
  EXPECT_EQ(found[0].imap, (ServerConfig{"imap.new.example", 993, Security::tls}));
  EXPECT_EQ(found[0].username, "zoe.new");
}

TEST_F(Import, ABlankThunderbirdValueCountsAsUnset) {
  constexpr std::string_view account = R"(
user_pref("mail.accountmanager.accounts", "a1");
user_pref("mail.account.a1.server", "s1");
user_pref("mail.account.a1.identities", "i1");
user_pref("mail.identity.i1.useremail", "zoe@a.example");
user_pref("mail.server.s1.type", "imap");
user_pref("mail.server.s1.hostname", "imap.a.example");
user_pref("mail.server.s1.socketType", 3);
user_pref("mail.smtp.defaultserver", "m1");
user_pref("mail.smtpserver.m1.hostname", "smtp.a.example");
user_pref("mail.smtpserver.m1.try_ssl", 3);
)";
  const fs::path file = *platform.folders.home / ".thunderbird/x/prefs.js";
  for (const char* blank :
       {"mail.identity.i1.useremail", "mail.server.s1.hostname", "mail.smtpserver.m1.hostname"}) {
    put_file(file, fmt::format("{}user_pref(\"{}\", \" \");\n", account, blank));
    EXPECT_THAT(accounts::scan_thunderbird(platform.folders), IsEmpty()) << blank;
  }

  put_file(file, std::string(account) + R"(user_pref("mail.server.s1.name", "");
user_pref("mail.server.s1.userName", "");
)");
  auto found = accounts::scan_thunderbird(platform.folders);
  ASSERT_THAT(found, SizeIs(1));
  EXPECT_EQ(found[0].label, "zoe@a.example");
  EXPECT_EQ(found[0].username, "zoe@a.example");
}

TEST_F(Import, ReadsOutlooksProfiles) {
  add_to_outlook("16.0", "1",
                 {{"Email", wide(" léa@b.example", Type::binary)},
                  {"IMAP Port", {Type::little_endian_number, {"\x8f\0\0\0", 4}}},
                  {"SMTP Port", {Type::big_endian_number, {"\0\0\x02\x4b", 4}}},
                  {"SMTP Secure Connection", {Type::little_endian_number, {"\1\0\0\0", 4}}}});
  add_to_outlook("16.0", "2", {{"Email", wide("refused@b.example")}, {"SMTP Server", wide(" ")}});
  add_to_outlook(
      "15.0", "1",
      {{"Email", wide("g@gmail.com")}, {"IMAP Server", wide("IMAP.gmail.com")}, {"IMAP Port", wide("1")}});
  add_to_outlook("15.0", "2", {{"Email", wide("g@bigmail.com")}, {"IMAP Server", wide("imap.bigmail.com")}});

  auto found = accounts::scan_outlook(registry);
  ASSERT_THAT(found, SizeIs(3));
  EXPECT_EQ(found[0], (AccountConfig{"léa@b.example",
                                     "léa@b.example",
                                     "léa@b.example",
                                     "léa@b.example",
                                     {"imap.b.example", 143, Security::start_tls},
                                     {"smtp.b.example", 587, Security::tls}}));
  EXPECT_EQ(found[1].imap, (ServerConfig{"IMAP.gmail.com", 993, Security::tls}));
  EXPECT_EQ(found[1].oauth, OAuthProvider::google);
  EXPECT_EQ(found[2].oauth, std::nullopt);
}

TEST_F(Import, OffersEachNewAddressOnce) {
  put_file(*platform.folders.home / ".thunderbird/x/prefs.js", prefs);
  add_to_outlook("15.0", "1", {{"Email", wide("ZOE@a.example")}});
  add_to_outlook("16.0", "1", {{"Email", wide("Known@b.example")}});
  store::save_account(store, {.id = "known@b.example"});

  auto candidates = accounts::scan_imports(services);
  ASSERT_THAT(candidates, SizeIs(1));
  EXPECT_THAT(json::write(candidates[0]),
              StartsWith(R"({"source":"outlook_classic","account":{"id":"zoe@a.example")"));
}

TEST_F(Import, OffersAnAccountUnderALabelOfAtMost40Characters) {
  add_to_outlook("16.0", "1",
                 {{"Email", wide("long@b.example")}, {"Account Name", wide(" É" + std::string(49, 'e'))}});
  add_to_outlook("16.0", "2", {{"Email", wide("blank@b.example")}, {"Account Name", wide(" \t")}});

  auto candidates = accounts::scan_imports(services);
  ASSERT_THAT(candidates, SizeIs(2));
  EXPECT_EQ(candidates[0].account.label, "É" + std::string(39, 'e'));
  EXPECT_EQ(candidates[1].account.label, "blank@b.example");
}

}  // namespace
}  // namespace plivet::test
