#pragma once

#include "app/remote/drafts.hpp"
#include "app/services/services.hpp"

namespace plivet::remote {

inline constexpr std::string_view help_text =
    "Plivet · écris-moi comme à une personne. Par exemple : « fais-moi le point », « lequel est le plus "
    "urgent ? », « prépare les réponses », « trie maintenant ».\n\n"
    "Pour ranger un mail : « range la 2 », « mets la 3 dans à répondre », « la 4 c'est du spam », « supprime "
    "la 1 » (elle va à la corbeille).\n\n"
    "Quand des réponses sont prêtes, dis « envoie la 1 », « modifie la 2 : plus court » ou « annule ». Rien "
    "ne part sans ton « envoie ».";

// A point of the whole inbox, which numbers its mails from 1 again.
void send_overview(const Services& services);

// Carries out what the keywords ask for and answers in the chat. `error` says why the model cannot.
// `seen_up_to` is as `Written` has it.
void answer_without_model(const Services& services, std::string_view message, std::string_view error,
                          const Consent& consent, std::optional<int64_t> seen_up_to);

}  // namespace plivet::remote
