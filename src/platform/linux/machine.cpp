#include "platform/linux/machine.hpp"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <fstream>

#include "base/text.hpp"

namespace plivet::platform {
namespace {

std::string processor_name() {
  std::ifstream processors("/proc/cpuinfo");
  for (std::string line; std::getline(processors, line);) {
    auto field = text::split_first(line, ":");
    if (field && field->first.starts_with("model name"))
      return std::string(text::trim(text::to_valid_utf8(field->second)));
  }
  return "";
}

}  // namespace

SystemInfo LinuxMachine::describe() const {
  SystemInfo info{
      .cpu_name = processor_name(), .cpu_threads = static_cast<uint32_t>(get_nprocs()), .os = "linux"};
  if (struct sysinfo memory; sysinfo(&memory) == 0)
    info.memory_bytes = uint64_t{memory.totalram} * memory.mem_unit;
  if (utsname system; uname(&system) == 0) info.arch = system.machine;
  return info;
}

}  // namespace plivet::platform
