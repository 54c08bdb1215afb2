#include "base/text.hpp"

#include "base/encoding.hpp"
#include "base/url.hpp"
#include "support/expect.hpp"

namespace plivet::test {
namespace {

TEST(Text, SpaceAndCaseAreUnicode) {
  EXPECT_EQ(text::trim("\u00A0\u3000 à b\u2028\n"), "à b");
  EXPECT_THAT(text::tokens(" un\u00A0deux  trois "), ElementsAre("un", "deux", "trois"));
  EXPECT_EQ(text::lower("ÉTÉ ΟΔΟΣ"), "été οδος");
  EXPECT_EQ(text::fold("Reçu ÉTÉ e\u0301"), "recu ete e");
  EXPECT_EQ(text::on_one_line("a\r\nb\tc\x0b\u0085d\u2028e\u2029  f"), "a  b c  d e   f");
}

TEST(Text, FrenchElidesDeBeforeAVowel) {
  EXPECT_EQ(text::de("Inès"), "d'Inès");
  EXPECT_EQ(text::de("Élodie"), "d'Élodie");
  EXPECT_EQ(text::de("e\u0301mile"), "d'e\u0301mile");
  EXPECT_EQ(text::de("yann@x.fr"), "d'yann@x.fr");
  EXPECT_EQ(text::de("Hugo"), "de Hugo");
  EXPECT_EQ(text::de("Jean"), "de Jean");
  EXPECT_EQ(text::de(""), "de ");
}

TEST(Text, NeverCutsInsideACharacter) {
  EXPECT_EQ(text::first_chars("é😀z", 2), "é😀");
  EXPECT_EQ(text::first_bytes("é😀z", 5), "é");
  EXPECT_EQ(text::first_utf16_units("é😀z", 2), "é");
  EXPECT_EQ(text::first_utf16_units("é😀z", 3), "é😀");
  EXPECT_EQ(text::ellipsize("ééé", 3), "ééé");
  EXPECT_EQ(text::ellipsize("éééé", 3), "ééé…");
  EXPECT_EQ(text::to_valid_utf8("a\xC3(\xF0\x9F"), "a�(�");
}

TEST(Text, SplitsLinesAndPieces) {
  EXPECT_THAT(text::lines("a\r\n\nb\n"), ElementsAre("a", "", "b"));
  EXPECT_THAT(text::split(",a,", ","), ElementsAre("", "a", ""));
}

TEST(Encoding, Base64IsStrict) {
  EXPECT_EQ(base64_decode(base64_encode("\xFF\xFE")), "\xFF\xFE");
  EXPECT_EQ(base64_decode(""), "");
  EXPECT_EQ(base64url_encode("\xFF\xFE"), "__4");
  for (const char* bad : {"YQ", "YQ==x", "Y Q==", "__4="}) EXPECT_FALSE(base64_decode(bad)) << bad;
}

TEST(Url, NormalisesHostsSoThatChecksSeeTheRealOne) {
  EXPECT_EQ(Url::parse("HTTP://user@Example.COM/a b")->host, "example.com");
  EXPECT_EQ(Url::parse("http://0x7f.1/")->host, "127.0.0.1");
  EXPECT_EQ(Url::parse("https://[::1]/")->host, "::1");
  EXPECT_EQ(Url::parse("https://a.test/x/y")->resolve("../z?q")->text, "https://a.test/z?q");
  EXPECT_FALSE(Url::parse("a.test/x"));
  EXPECT_TRUE(host_matches("IMAP.gmail.com", "gmail.com"));
  EXPECT_FALSE(host_matches("imap.bigmail.com", "gmail.com"));
}

TEST(Url, FormsRoundTrip) {
  const FormFields fields{{"a b", "é&=+%"}, {"c", ""}};
  EXPECT_EQ(form_encode(fields), "a%20b=%C3%A9%26%3D%2B%25&c=");
  EXPECT_EQ(form_decode(form_encode(fields)), fields);
  EXPECT_EQ(percent_decode("%zz%4%41"), "%zz%4A");
}

}  // namespace
}  // namespace plivet::test
