#pragma once

#include <string_view>

// Every public service that Plivet talks to. The maker's own addresses are in MakerSettings.
namespace plivet::addresses {

// AI providers.

// OAuth.

// Account discovery.

inline constexpr std::string_view telegram_api = "https://api.telegram.org";
inline constexpr std::string_view speech_models =
    "https://huggingface.co/ggerganov/whisper.cpp/resolve/main/";

}  // namespace plivet::addresses
