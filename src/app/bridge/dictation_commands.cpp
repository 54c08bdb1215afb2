#include "app/bridge/command_table.hpp"
#include "app/dictation/installation.hpp"
#include "app/dictation/transcription.hpp"

namespace plivet::bridge {

Commands dictation_commands() {
  return {
      command("dictation_ready", Sync, dictation::dictation_ready, "quality"),
      command("install_dictation", Async, dictation::install_dictation, "quality"),
      command("transcribe", Async, dictation::transcribe, "wav", "quality"),
      command("cancel_transcriptions", Sync, dictation::cancel_transcriptions),
  };
}

}  // namespace plivet::bridge
