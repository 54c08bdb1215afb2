#pragma once

#include "app/codemode/channel.hpp"

namespace plivet::codemode {

// What the thread of a program must have, well above the stack that the program may use.
inline constexpr std::size_t thread_stack_bytes = 16 << 20;

// Runs a program in a JavaScript engine of its own, whose only way out is the channel. Closing the channel
// stops it, except inside a few of the engine's built-in loops.
CodeReply run_program(std::string_view program, Channel& channel);

}  // namespace plivet::codemode
