#include "core/sender_name.hpp"

#include "support/expect.hpp"

namespace plivet::test {
namespace {

TEST(SenderName, OnlyTheFirstLineOfASignatureCanBeAName) {
  EXPECT_EQ(signature_name("\n-- \r\n  Zoé Martin \nACME"), "Zoé Martin");
  const std::string longest = "ééééééééé bbbbbbbbb ccccccccc ddddd eeee";
  EXPECT_EQ(signature_name(longest), longest);
  EXPECT_EQ(signature_name(longest + "e"), std::nullopt);
  for (std::string_view signature :
       {"Cordialement,\nZoé Martin", "Bien à vous\nZoé Martin", "BEST  REGARDS", "Merci d’avance !",
        "Zoé · ACME", "Bureau 4", "Zo", "***", "a b c d e f", ""}) {
    EXPECT_EQ(signature_name(signature), std::nullopt) << signature;
  }
}

TEST(SenderName, AnAddressMustSpellTwoWords) {
  EXPECT_EQ(name_from_address("élodie.de_LA-tour@x.fr"), "Élodie Tour");
  EXPECT_EQ(name_from_address("elodie.martin75@x.fr"), std::nullopt);
  EXPECT_TRUE(is_role_address("No-Reply@x.fr"));
  EXPECT_FALSE(is_role_address("info.paris@x.fr"));
}

}  // namespace
}  // namespace plivet::test
