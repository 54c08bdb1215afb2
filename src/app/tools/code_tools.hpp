#pragma once

#include "app/tools/common_arguments.hpp"

// Code mode, in which an agent's program calls the other tools.
namespace plivet::tools {

struct RunCode {
  std::string code;
};
PLIVET_RECORD(RunCode, (code, doc("Programme JavaScript qui appelle plivet.* et se termine par return")))
std::string run_code(const Services& services, const RunCode& arguments);

std::string code_api(const Services& services, const NoArguments&);

}  // namespace plivet::tools
