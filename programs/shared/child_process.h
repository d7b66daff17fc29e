// Another program run as a child: found on $PATH by execvp's rules, started
// in a process group of its own (a Ctrl-C at the terminal reaches only us,
// and we decide), killed by the kernel if we die, and killed with its group
// by the interruption handler (interruption.h) while it runs. The object
// never lets the child outlive it: destroying it kills and reaps the child.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace shared {

// The file execvp would run for `name`: the first executable regular file
// called `name` in the folders of $PATH, an empty entry (a leading, trailing
// or doubled colon) being the current folder. A name holding a slash is
// taken as it is. None when $PATH is unset or nothing matches.
std::optional<std::filesystem::path> findOnPath(const std::string& name);

struct ChildSettings {
  // Descriptors that become the child's standard input, output and error;
  // -1 gives /dev/null for input and leaves output and error as ours.
  int input = -1;
  int output = -1;
  int errors = -1;
  // The child's current folder; empty for ours.
  std::filesystem::path folder;
};

struct ChildExit {
  bool exited = false;  // by exit(); else by a signal
  int code = -1;        // its exit status when it exited
  int signal = 0;       // the signal that ended it otherwise
};

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Runs `program` (a path) with `arguments` (argv[1] on). Returns 0 or the
  // errno of what failed (the exec's own included).
  int start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
            const ChildSettings& settings);
  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }  // -1 when not running

  // Waits for the child to end and reaps it.
  ChildExit wait();
  // Kills the child's group at once and reaps the child.
  void kill();

 private:
  pid_t pid_ = -1;
};

// "exit status 3", "ended by signal 9".
std::string describeExit(const ChildExit& exit);

}  // namespace shared
