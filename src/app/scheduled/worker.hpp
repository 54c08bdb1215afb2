#pragma once

#include "app/services/services.hpp"

// A sender claims a row before it sends, so the worker and the user never send the same one. A mail that may
// have left is given up, with an error that says so: only the user can send it again.
namespace plivet::scheduled {

// One check: sends what is due, one mail after the other.
void send_due_mail(const Services& services);

// Sends what falls due, until the program ends. Only the desktop process runs it, once.
void run_worker(const Services& services);

// Sends a row at once, whatever its time and its failures.
void send_scheduled_now(const Services& services, int64_t id);

}  // namespace plivet::scheduled
