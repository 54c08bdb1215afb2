#include "app/providers/hardware.hpp"

#include <algorithm>
#include <cmath>

#include "base/process.hpp"
#include "base/text.hpp"

namespace plivet::providers {
namespace {

// A driver in trouble can hang its tool.
constexpr Duration probe_limit = 15s;
constexpr float mib_per_gib = 1024;
constexpr float bytes_per_gib = 1 << 30;

std::vector<GpuInfo> probe_gpus(const Deadline& deadline) {
  auto result = best_effort([&] {
    return run_process({"nvidia-smi", {"--query-gpu=name,memory.total", "--format=csv,noheader,nounits"}},
                       deadline);
  });
  if (!result || result->exit_code != 0) return {};
  return parse_gpu_lines(text::to_valid_utf8(result->output));
}

}  // namespace

HardwareInfo hardware_info(const Services& services) {
  platform::SystemInfo system = services.platform.machine.describe();
  MachineInfo machine{.cpu_name = system.cpu_name,
                      .cpu_threads = system.cpu_threads,
                      .ram_gb = static_cast<float>(system.memory_bytes) / bytes_per_gib,
                      .gpus = probe_gpus(services.lifetime.within(probe_limit)),
                      .os = system.os,
                      .arch = system.arch};
  return {machine, recommended_profile(machine)};
}

std::vector<GpuInfo> parse_gpu_lines(std::string_view output) {
  std::vector<GpuInfo> gpus;
  for (std::string_view line : text::lines(output)) {
    auto fields = text::split_last(line, ",");
    if (!fields) continue;
    gpus.push_back({std::string(text::trim(fields->first))});
    // A figure that is no number, "inf" among them, is no memory to recommend a model by.
    auto mib = text::parse_float(text::trim(fields->second));
    if (mib && std::isfinite(*mib)) gpus.back().vram_gb = *mib / mib_per_gib;
  }
  return gpus;
}

ModelProfile recommended_profile(const MachineInfo& machine) {
  if (std::ranges::any_of(machine.gpus, [](const GpuInfo& gpu) { return gpu.vram_gb >= 8.0f; })) {
    return ModelProfile::max;
  }
  // A computer sold with 16 GiB reports a little less.
  return machine.ram_gb >= 15.0f && machine.cpu_threads >= 8 ? ModelProfile::standard : ModelProfile::light;
}

}  // namespace plivet::providers
