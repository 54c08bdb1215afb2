#pragma once

#include "app/services/services.hpp"

// The speech-to-text engine and its models, which are fetched only when the user asks.
namespace plivet::dictation {

struct DictationModel {
  std::string_view file_name;
  std::string_view sha256;
  uint64_t size = 0;  // of the file whose digest is given: a longer download is not that file
};

// "rapide" is the fast model; anything else, the precise one.
const DictationModel& model_of(const std::optional<std::string>& quality);

struct Installation {
  fs::path engine;
  fs::path model;
};

// Nothing unless both are there.
std::optional<Installation> find_installation(const Services& services, const DictationModel& model);

// Fetches whichever of the two is missing, emitting `dictation-progress`.
void install(const Services& services, const DictationModel& model);

// Removes what an installation cut short by the end of its process left; run before any can start.
void remove_unfinished_installation(const Services& services);

bool dictation_ready(const Services& services, const std::optional<std::string>& quality);
void install_dictation(const Services& services, const std::optional<std::string>& quality);

}  // namespace plivet::dictation
