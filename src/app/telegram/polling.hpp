#pragma once

#include "app/services/services.hpp"

namespace plivet::telegram {

// Starts the loop that hands the linked chat's messages, one at a time, to the remote assistant. Does nothing
// while the bot's messages have a reader. The loop ends by itself when there is no link.
void start_polling(const Services& services);

// Interrupts whoever reads the bot's messages: it acts on none after this.
void stop_reading(const Services& services);

// The same, and makes the caller the reader, for as long as the lifetime of the services that it answers.
Services take_over_reading(const Services& services);

}  // namespace plivet::telegram
