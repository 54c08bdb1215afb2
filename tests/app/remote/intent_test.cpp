#include "app/remote/intent.hpp"

#include "support/expect.hpp"

namespace plivet::test {
namespace {

using Kind = RemoteIntent::Kind;
using List = std::vector<std::size_t>;

RemoteIntent filing(Place place, assistant::Numbers numbers = {}) {
  return {.kind = Kind::file, .numbers = std::move(numbers), .place = place};
}

TEST(Intent, IsReadFromKeywords) {
  const std::pair<std::string_view, RemoteIntent> cases[] = {
      {"Supprime et range la 2", filing(Place::trash, List{2})},
      {"la 3 c'est du spam", filing(Place::spam, List{3})},
      {"mets-la dans à répondre", filing(Place::answer)},
      {"c’est réglé", filing(Place::handled)},
      {"range les deux", filing(Place::filed)},
      {"range la deux et la première", filing(Place::filed, List{2, 1})},
      {"range la 2 et jette la 3", {Kind::help}},
      {"mets la 1 à répondre et la 2 à vérifier", {Kind::help}},
      {"envoie la 1 et supprime la 3", {Kind::help}},
      {"la 2 c'est du spam, envoie la 1", {Kind::help}},
      {"supprime la 60", filing(Place::trash, List{})},
      {"jette la 2 mais pas la 3", filing(Place::trash, List{2})},
      {"range-les, sauf la une", filing(Place::filed, List{})},
      {"pas la 3, range la 1", filing(Place::filed, List{1})},
      {"ne supprime pas la 2", {Kind::other}},
      {"c'est pas réglé", {Kind::other}},
      {"je l'ai pas encore traité", {Kind::other}},
      {"ne la range pas", {Kind::other}},
      {"réponds à la 2", {Kind::draft, List{2}}},
      {"prépare les 3 réponses urgentes", {Kind::draft}},
      {"Modifie la 2 : Plus court, 3 lignes", {Kind::revise, List{2}, "Plus court, 3 lignes"}},
      {"modifie la 1 : dis-lui de jeter l'ancien devis",
       {Kind::revise, List{1}, "dis-lui de jeter l'ancien devis"}},
      {"corrige la 2 : précise que c'est réglé", {Kind::revise, List{2}, "précise que c'est réglé"}},
      {"modifie la 2 plus court", {Kind::help}},
      {"modifie : la 2", {Kind::help}},
      {" OK ", {Kind::send}},
      {"oui merci", {Kind::other}},
      {"envoie la 1 et la 3", {Kind::send, List{1, 3}}},
      {"n° 2 envoie", {Kind::send, List{2}}},
      {"je ne change rien, envoie", {Kind::send}},
      {"envoie la 51", {Kind::send, List{}}},
      {"envoie la douze", {Kind::send, List{}}},
      {"envoie tout sauf 2", {.kind = Kind::send, .withheld = List{2}}},
      {"pas la 3, envoie la 1", {.kind = Kind::send, .numbers = List{1}, .withheld = List{3}}},
      {"non, n'envoie pas", {Kind::cancel}},
      {"prépare sans envoyer", {Kind::draft}},
      {"trie", {Kind::sort_now}},
      {"fais le point", {Kind::digest}},
      {"?", {Kind::help}},
      {" ", {Kind::other}},
  };
  for (const auto& [message, intent] : cases) EXPECT_TRUE(remote::parse_intent(message) == intent) << message;
}

TEST(Intent, IsNeverToSendWhenNegated) {
  for (const char* message :
       {"n’envoie pas", "envoie pas", "ne l'envoie pas", "envoie-la surtout pas", "n'envoie rien",
        "ne pas envoyer", "envoie plus tard", "attends avant d'envoyer", "je ne valide pas", "don't send"}) {
    EXPECT_NE(remote::parse_intent(message).kind, Kind::send) << message;
  }
}

}  // namespace
}  // namespace plivet::test
