#include "app/telegram/profile.hpp"

#include "app/bot/bot_api.hpp"

// scripts/bot-photo.sh makes the picture.
asm(".pushsection .rodata\n"
    "bot_photo_begin: .incbin \"" BOT_PHOTO
    "\"\n"
    "bot_photo_end:\n"
    ".popsection");
extern "C" const char bot_photo_begin[], bot_photo_end[];

namespace plivet::telegram {
namespace {

struct ProfileText {
  std::string_view method;
  std::string_view key;
  std::string_view value;
};

constexpr ProfileText profile_texts[] = {
    {"setMyName", "name", "Mon Plivet"},
    {"setMyShortDescription", "short_description", "Ton assistant mail Plivet"},
    {"setMyDescription", "description",
     "Plivet t'envoie le point sur ta boîte mail. Écris-lui comme à une personne : « fais-moi le point », "
     "« prépare les réponses », « range la 2 », « envoie ». Rien ne part sans ton accord."},
};

}  // namespace

void set_profile(const Services& services, std::string_view token) {
  for (const ProfileText& text : profile_texts) {
    best_effort(fmt::format("[telegram] {}", text.method),
                [&] { set_profile_text(services, token, text.method, text.key, text.value); });
  }
  best_effort("[telegram] logo", [&] {
    set_profile_photo(services, token, {bot_photo_begin, bot_photo_end});
  });
}

}  // namespace plivet::telegram
