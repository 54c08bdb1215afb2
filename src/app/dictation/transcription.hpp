#pragma once

#include "app/services/services.hpp"

namespace plivet::dictation {

// Turns a recording (WAV, 16-bit mono at 16 kHz, in base64) into one line of French, on this computer. The
// line is empty when nothing was said. Calls may overlap: each has its own recording.
std::string transcribe(const Services& services, std::string_view wav,
                       const std::optional<std::string>& quality);

// Stops the transcriptions asked for before it, whether their engine has started or not: they fail, and a
// later one starts afresh.
void cancel_transcriptions(const Services& services);

// Removes the recordings, and stops the engines, that a Plivet which ended mid-transcription left behind.
void remove_abandoned_recordings(const Services& services);

}  // namespace plivet::dictation
