#include "base/process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "base/error.hpp"
#include "base/text.hpp"

namespace plivet {
namespace {

// Answers the child's end of a new channel, and leaves ours in `ours`.
Descriptor open_output(Descriptor& ours) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) fail_with_errno();
  ours = Descriptor(ends[0]);
  return Descriptor(ends[1]);
}

// A socket rather than a pipe, because writing to it after the child has gone need not raise SIGPIPE.
Descriptor open_input(Descriptor& ours) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) fail_with_errno();
  ours = Descriptor(ends[0]);
  return Descriptor(ends[1]);
}

void drain(Descriptor& stream, std::string& collected) {
  char buffer[65536];
  ssize_t count = TEMP_FAILURE_RETRY(read(stream.get(), buffer, sizeof buffer));
  if (count <= 0) return stream.close();
  collected.append(buffer, count);
}

// Whether the program of this folder of /proc was started with this argument.
bool was_given(const fs::path& process_folder, std::string_view argument) {
  std::ifstream file(process_folder / "cmdline", std::ios::binary);
  const std::string all{std::istreambuf_iterator<char>(file), {}};
  const std::vector<std::string_view> arguments = text::split(all, std::string_view("\0", 1));
  return arguments.size() > 1 &&
         std::find(arguments.begin() + 1, arguments.end(), argument) != arguments.end();
}

int reap(pid_t pid) {
  int status = 0;
  TEMP_FAILURE_RETRY(waitpid(pid, &status, 0));
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ChildProcess::ChildProcess(const Invocation& invocation) {
  const Descriptor streams[] = {open_input(input_), open_output(output_),
                                invocation.collect_errors ? open_output(errors_) : Descriptor()};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  OnExit destroy_actions([&] { posix_spawn_file_actions_destroy(&actions); });
  for (int number = 0; number < 3; ++number) {
    if (streams[number]) {
      posix_spawn_file_actions_adddup2(&actions, streams[number].get(), number);
    } else {
      posix_spawn_file_actions_addopen(&actions, number, "/dev/null", O_WRONLY, 0);
    }
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (invocation.working_folder)
    posix_spawn_file_actions_addchdir_np(&actions, invocation.working_folder->c_str());

  std::vector<char*> argv{const_cast<char*>(invocation.program.c_str())};
  for (const std::string& argument : invocation.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  if (int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ)) {
    errno = error;
    fail_with_errno();
  }
  pid_ = pid;
}

ChildProcess::~ChildProcess() {
  kill();
  if (pid_) reap(*pid_);
}

void ChildProcess::kill() {
  if (pid_) ::kill(*pid_, SIGKILL);
}

void ChildProcess::write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t count = TEMP_FAILURE_RETRY(send(input_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL));
    if (count < 0) fail_with_errno();
    bytes.remove_prefix(count);
  }
}

std::optional<std::string> ChildProcess::read_line(const Deadline& deadline, std::size_t longest) {
  std::size_t searched = 0;
  while (result_.output.find('\n', searched) == std::string::npos) {
    searched = result_.output.size();
    if (searched > longest || !output_ || !read_more(deadline)) return std::nullopt;
  }
  std::size_t length = result_.output.find('\n', searched) + 1;
  if (length > longest + 1) return std::nullopt;
  std::string line(text::lines(std::string_view(result_.output).substr(0, length)).front());
  result_.output.erase(0, length);
  return line;
}

ProcessResult ChildProcess::finish(const Deadline& deadline) {
  input_.close();
  if (!pid_) return result_;
  {
    Subscription killer = deadline.on_expiry([this] { kill(); });
    while ((output_ || errors_) && read_more(deadline)) {
    }
    // Not reaped yet, so that the killer cannot hit another process that took the number.
    siginfo_t ended;
    TEMP_FAILURE_RETRY(waitid(P_PID, *pid_, &ended, WEXITED | WNOWAIT));
  }
  result_.exit_code = reap(*std::exchange(pid_, std::nullopt));
  return result_;
}

bool ChildProcess::read_more(const Deadline& deadline) {
  Descriptor* ready = await_input({&output_, &errors_}, deadline);
  if (ready) drain(*ready, ready == &output_ ? result_.output : result_.errors);
  return ready != nullptr;
}

ProcessResult run_process(const Invocation& invocation, const Deadline& deadline) {
  return ChildProcess(invocation).finish(deadline);
}

void kill_programs_given(std::string_view argument) {
  std::error_code unreadable;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", unreadable)) {
    const std::optional<pid_t> pid = text::parse_integer<pid_t>(entry.path().filename().native());
    struct stat owner {};
    if (!pid || *pid == getpid() || stat(entry.path().c_str(), &owner) != 0 || owner.st_uid != getuid()) {
      continue;
    }
    if (was_given(entry.path(), argument)) ::kill(*pid, SIGKILL);
  }
}

std::optional<fs::path> find_program(std::string_view name) {
  std::string folders = environment_variable("PATH").value_or("");
  for (fs::path folder : text::split(folders, ":")) {
    std::error_code ignored;
    fs::path candidate = folder / name;
    if (folder.is_absolute() && fs::is_regular_file(candidate, ignored) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace plivet
