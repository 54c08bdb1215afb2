#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "base/deadline.hpp"
#include "base/files.hpp"

namespace plivet {

// A program and its arguments. No shell ever reads them.
struct Invocation {
  fs::path program;  // a bare name is looked up in PATH
  std::vector<std::string> arguments;
  std::optional<fs::path> working_folder;
  // Else the program's errors go nowhere, and one that writes them without end fills no memory of ours.
  bool collect_errors = true;
};

struct ProcessResult {
  int exit_code = 0;  // 128 plus the signal, for a child that was killed
  std::string output;
  std::string errors;
};

// A running program with its three streams piped. Destroying it kills the program.
class ChildProcess {
 public:
  // Fails with the system's words when the program cannot start.
  explicit ChildProcess(const Invocation& invocation);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  void write(std::string_view bytes);
  // The next line of output without its ending; nothing once the output has ended, the deadline expired or
  // a line is longer than `longest`, which is not gathered.
  std::optional<std::string> read_line(const Deadline& deadline, std::size_t longest = 1 << 20);
  // Closes the input and collects the rest of both outputs. Kills the program if the deadline expires.
  ProcessResult finish(const Deadline& deadline);

 private:
  void kill();
  bool read_more(const Deadline& deadline);

  std::optional<pid_t> pid_;
  Descriptor input_, output_, errors_;
  ProcessResult result_;
};

// Runs a program to its end, with an empty input.
ProcessResult run_process(const Invocation& invocation, const Deadline& deadline);

// Kills every program of this user that was given this argument, such as one that outlived the process that
// started it.
void kill_programs_given(std::string_view argument);

// Where PATH has an executable of this name.
std::optional<fs::path> find_program(std::string_view name);

}  // namespace plivet
