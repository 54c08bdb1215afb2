#pragma once

#include "app/services/services.hpp"

namespace plivet {

// How large a language model this computer could run by itself.
PLIVET_ENUM(ModelProfile, light, standard, max)

// Sizes are in GiB.
struct GpuInfo {
  std::string name;
  std::optional<float> vram_gb;
};
PLIVET_RECORD(GpuInfo, name, vram_gb)

struct MachineInfo {
  std::string cpu_name;
  uint32_t cpu_threads = 0;
  float ram_gb = 0;
  std::vector<GpuInfo> gpus;
  std::string os;
  std::string arch;
};
PLIVET_RECORD(MachineInfo, cpu_name, cpu_threads, ram_gb, gpus, os, arch)

struct HardwareInfo {
  MachineInfo info;
  ModelProfile recommended = ModelProfile::light;
};
PLIVET_RECORD(HardwareInfo, info, recommended)

namespace providers {

// Never fails: what cannot be probed stays empty.
HardwareInfo hardware_info(const Services& services);

// Reads nvidia-smi's lines of "NAME, MEBIBYTES".
std::vector<GpuInfo> parse_gpu_lines(std::string_view output);
ModelProfile recommended_profile(const MachineInfo& machine);

}  // namespace providers
}  // namespace plivet
