#include "platform/linux/loader/shell_loader.hpp"

#include <dlfcn.h>
#include <sys/mman.h>

#include "base/error.hpp"

asm(".pushsection .rodata\n"
    "window_module_begin: .incbin \"" WINDOW_MODULE
    "\"\n"
    "window_module_end:\n"
    ".popsection");
extern "C" const char window_module_begin[], window_module_end[];

namespace plivet::platform {

std::unique_ptr<Shell> load_shell() {
  // Stays open, as the loader knows the module by this descriptor's path.
  static Descriptor file(memfd_create("plivet-window", MFD_CLOEXEC));
  if (!file) fail_with_errno();
  write_all(file, {window_module_begin, window_module_end});

  void* module = dlopen(fmt::format("/proc/self/fd/{}", file.get()).c_str(), RTLD_LAZY | RTLD_GLOBAL);
  void* create = module ? dlsym(module, "plivet_create_shell") : nullptr;
  if (!create) fail("{}", dlerror());
  return std::unique_ptr<Shell>(reinterpret_cast<Shell* (*)()>(create)());
}

}  // namespace plivet::platform
