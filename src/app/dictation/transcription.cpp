#include "app/dictation/transcription.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include "app/dictation/installation.hpp"
#include "app/services/shared_state.hpp"
#include "base/encoding.hpp"
#include "base/lists.hpp"
#include "base/process.hpp"
#include "base/text.hpp"

namespace plivet::dictation {
namespace {

constexpr std::size_t wav_header_bytes = 44;
constexpr std::size_t bytes_per_second = 32'000;
constexpr std::size_t shortest_recording = wav_header_bytes + bytes_per_second / 8;

// Words that the engine would otherwise misspell.
constexpr const char* vocabulary =
    "Plivet, mail, brouillon, Rangés, À répondre, À vérifier, spam, corbeille, règle, dossier.";

std::string describe_bad_base64(std::string_view text) {
  const std::string_view symbols = text.substr(0, text.find_last_not_of('=') + 1);
  for (std::size_t offset = 0; offset < symbols.size(); ++offset) {
    const unsigned char symbol = symbols[offset];
    if (!text::is_ascii_alphanumeric(symbol) && symbol != '+' && symbol != '/') {
      return fmt::format("Invalid symbol {}, offset {}.", symbol, offset);
    }
  }
  if (symbols.size() % 4 == 1) return fmt::format("Invalid input length: {}", symbols.size());
  if (text.size() != (symbols.size() + 3) / 4 * 4) return "Invalid padding";
  return fmt::format("Invalid last symbol {}, offset {}.", int{symbols.back()}, symbols.size() - 1);
}

// Two cores are left to the rest of the machine.
int thread_count() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return cores == 0 ? 4 : std::clamp(cores - 2, 2, 16);
}

// The engine works through its whole audio context, so a short recording gets a short one.
std::optional<int> audio_context(std::size_t recording_bytes) {
  const double seconds = static_cast<double>(recording_bytes - wav_header_bytes) / bytes_per_second;
  if (seconds > 25) return std::nullopt;
  const int frames = static_cast<int>(std::ceil((seconds + 1.5) * 50));
  return std::clamp((frames + 63) / 64 * 64, 384, 1500);
}

constexpr std::string_view recording_prefix = "plivet-dictee-";

// A name of its own for each recording: a page reloaded during a transcription can start another one. The
// folder is shared with other users, so nothing found under such a name is written through.
fs::path new_recording_path(const Services& services) {
  return services.platform.folders.temporary /
         fmt::format("{}{}-{}.wav", recording_prefix, getpid(), hex_encode(random_bytes(8)));
}

bool is_own_recording(const fs::path& path) {
  struct stat file {};
  return path.filename().native().starts_with(recording_prefix) && path.extension() == ".wav" &&
         lstat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode) && file.st_uid == getuid();
}

ProcessResult run_whisper(const Services& services, const Installation& installation,
                          std::string_view recording) {
  const fs::path audio = new_recording_path(services);
  if (!create_new_file(audio, recording, fs::perms(0600))) fail_with_errno();
  OnExit clean_up([&] { best_effort([&] { fs::remove(audio); }); });
  // Held while the engine may read the file, which tells a later start of Plivet that it is no leftover.
  const Descriptor in_use = try_lock_file(audio);

  std::vector<std::string> arguments{"-m", installation.model, "-l", "fr", "-nt", "-np"};
  append(arguments, {"-t", std::to_string(thread_count()), "-bs", "1", "-bo", "1", "--prompt", vocabulary});
  if (auto context = audio_context(recording.size())) append(arguments, {"-ac", std::to_string(*context)});
  append(arguments, {"-f", audio});
  return services.state.transcriptions.run(services, "dictée annulée", [&](const Services& stoppable) {
    return with_context("dictée impossible", [&] {
      return run_process({installation.engine, arguments, installation.engine.parent_path()},
                         stoppable.lifetime);
    });
  });
}

// Drops the engine's notes, such as "[Musique]" and "(rires)".
std::string clean_text(std::string_view output) {
  std::u32string spoken;
  std::size_t depth = 0;
  for (char32_t character : text::to_chars(output)) {
    if (character == '[' || character == '(') {
      ++depth;
    } else if (depth == 0) {
      spoken += character;
    } else if (character == ']' || character == ')') {
      --depth;
    }
  }
  return std::ranges::any_of(spoken, text::is_alphanumeric) ? text::collapse_spaces(text::from_chars(spoken))
                                                            : "";
}

}  // namespace

void remove_abandoned_recordings(const Services& services) {
  std::vector<fs::path> recordings;
  best_effort("[dictée] enregistrements abandonnés", [&] {
    for (const fs::directory_entry& entry : fs::directory_iterator(services.platform.folders.temporary)) {
      if (is_own_recording(entry.path())) recordings.push_back(entry.path());
    }
  });
  for (const fs::path& recording : recordings) {
    best_effort("[dictée] enregistrement abandonné", [&] {
      const Descriptor unused = try_lock_file(recording);
      if (!unused) return;
      // The engine of a Plivet that was killed may still be at work on it.
      kill_programs_given(recording.native());
      fs::remove(recording);
      log_line("[dictée] retiré : {}", recording.string());
    });
  }
}

void cancel_transcriptions(const Services& services) {
  services.state.transcriptions.stop(services);
}

std::string transcribe(const Services& services, std::string_view wav,
                       const std::optional<std::string>& quality) {
  const Installation installation =
      value_or_fail(find_installation(services, model_of(quality)), "la dictée n'est pas encore installée");
  const std::optional<std::string> recording = base64_decode(wav);
  if (!recording) throw Error(describe_bad_base64(wav));
  if (recording->size() < shortest_recording) return "";

  const ProcessResult result = run_whisper(services, installation, *recording);
  if (result.exit_code != 0) {
    const auto lines = text::lines(result.errors);
    fail("dictée impossible ({})", lines.empty() ? "" : text::to_valid_utf8(text::trim(lines.back())));
  }
  return clean_text(result.output);
}

}  // namespace plivet::dictation
