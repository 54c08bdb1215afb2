#pragma once

#include <string_view>

// Every public service that Plivet talks to. The maker's own addresses are in MakerSettings.
namespace plivet::addresses {

// AI providers.
inline constexpr std::string_view openrouter_domain = "openrouter.ai";
inline constexpr std::string_view openrouter_api = "https://openrouter.ai/api/v1";
inline constexpr std::string_view openai_api = "https://api.openai.com/v1";
inline constexpr std::string_view mistral_api = "https://api.mistral.ai/v1";
inline constexpr std::string_view mammouth_api = "https://api.mammouth.ai/v1";
inline constexpr std::string_view inception_api = "https://api.inceptionlabs.ai/v1";
inline constexpr std::string_view groq_api = "https://api.groq.com/openai/v1";
inline constexpr std::string_view local_model_api = "http://127.0.0.1:11434/v1";
inline constexpr std::string_view anthropic_api = "https://api.anthropic.com/v1";
inline constexpr std::string_view gemini_api = "https://generativelanguage.googleapis.com/v1beta";

// OAuth.
inline constexpr std::string_view google_token = "https://oauth2.googleapis.com/token";
inline constexpr std::string_view microsoft_token =
    "https://login.microsoftonline.com/common/oauth2/v2.0/token";
inline constexpr std::string_view google_consent = "https://accounts.google.com/o/oauth2/v2/auth";
inline constexpr std::string_view microsoft_consent =
    "https://login.microsoftonline.com/common/oauth2/v2.0/authorize";

// Account discovery.
inline constexpr std::string_view provider_database = "https://autoconfig.thunderbird.net";
inline constexpr std::string_view dns_resolver = "https://cloudflare-dns.com";

inline constexpr std::string_view telegram_api = "https://api.telegram.org";
inline constexpr std::string_view telegram_links = "https://t.me";
inline constexpr std::string_view speech_models =
    "https://huggingface.co/ggerganov/whisper.cpp/resolve/main/";

}  // namespace plivet::addresses
