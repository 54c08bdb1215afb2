#pragma once

#include <string>
#include <vector>

namespace plivet::bench {

// Real mails, whole, from the SpamAssassin corpus, wanted and unwanted mixed. It holds about 6,000.
std::vector<std::string> real_mails(std::size_t count);

}  // namespace plivet::bench
