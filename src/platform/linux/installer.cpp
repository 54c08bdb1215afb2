#include "platform/linux/installer.hpp"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "base/archive.hpp"
#include "base/error.hpp"
#include "base/lists.hpp"

namespace plivet::platform {
namespace {

bool runs_on_this_machine(std::string_view program) {
  Elf64_Ehdr ours{};
  Elf64_Ehdr theirs{};
  if (program.size() < sizeof theirs || !program.starts_with(ELFMAG)) return false;
  std::memcpy(&theirs, program.data(), sizeof theirs);
  std::ifstream("/proc/self/exe").read(reinterpret_cast<char*>(&ours), sizeof ours);
  return theirs.e_machine == ours.e_machine;
}

std::string program_in(std::string_view package) {
  if (runs_on_this_machine(package)) return std::string(package);
  for (ArchivedFile& file :
       best_effort([&] { return read_archive(package); }).value_or(std::vector<ArchivedFile>())) {
    if (file.path.filename() == "plivet" && runs_on_this_machine(file.bytes)) return std::move(file.bytes);
  }
  fail("le paquet ne contient pas de Plivet pour cet ordinateur");
}

std::vector<std::string> own_arguments() {
  std::ifstream command_line("/proc/self/cmdline");
  std::vector<std::string> arguments;
  for (std::string argument; std::getline(command_line, argument, '\0');) arguments.push_back(argument);
  return arguments;
}

// Started any earlier, the new version would find this one running, hand over to it and leave.
[[noreturn]] void exit_and_start(const fs::path& program) {
  std::vector<std::string> arguments = own_arguments();
  std::vector<const char*> argv = mapped(arguments, &std::string::c_str);
  argv.push_back(nullptr);
  // Written before the fork: the child of a process with threads may not allocate.
  const std::string not_started =
      fmt::format("[mise à jour] la nouvelle version, {}, n'a pas pu démarrer : ", program.string());

  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) fail_with_errno();
  Descriptor parent_has_ended(ends[0]);
  Descriptor held_by_parent(ends[1]);
  pid_t child = fork();
  if (child < 0) fail_with_errno();
  if (child > 0) std::_Exit(0);

  constexpr int waiting_end = STDERR_FILENO + 1;
  dup2(parent_has_ended.get(), waiting_end);
  closefrom(waiting_end + 1);
  char unused = 0;
  while (read(waiting_end, &unused, 1) < 0 && errno == EINTR) continue;
  close(waiting_end);
  execv(program.c_str(), const_cast<char**>(argv.data()));
  // The program that installed has ended by now, and no window is left to say so.
  const char* described = strerrordesc_np(errno);
  const std::string_view why = described ? described : "erreur inconnue";
  for (const std::string_view part : {std::string_view(not_started), why, std::string_view("\n")}) {
    if (write(STDERR_FILENO, part.data(), part.size()) < 0) break;
  }
  std::_Exit(1);
}

}  // namespace

void SystemInstaller::install(std::string_view package) {
  std::string program = program_in(package);
  with_context(fmt::format("{} n'a pas pu être remplacé", executable_.string()),
               [&] { replace_file(executable_, program); });
  exit_and_start(executable_);
}

}  // namespace plivet::platform
