#pragma once

#include "core/email.hpp"
#include "core/preset.hpp"

// What the model reads when it sorts mail.
namespace plivet::ai {

// A preset whose id starts with this is no rule but a correction that the user made by hand; its instructions
// tell the model about it.
inline constexpr std::string_view lesson_id_prefix = "lesson:";

enum class PromptForm { single, batch };

std::string system_prompt(const std::vector<Preset>& presets, PromptForm form);

// A sender may write a header of any length, which every prompt of its batch would carry: each header a
// prompt shows is cut at this many characters.
inline constexpr std::size_t header_chars = 300;

// A header of a mail as a prompt shows it: on its line, cut, and without a tag that could end the mail.
std::string header_text(std::string_view value);

// The id is the mail's position in its batch, from 1. The limit counts characters.
std::string render_email(const EmailMessage& email, const std::vector<Signal>& signals,
                         std::optional<std::size_t> id, std::size_t body_limit);

// A line for each category: "- ID", the separator, and what the category means.
std::string category_lines(std::string_view separator);

}  // namespace plivet::ai
