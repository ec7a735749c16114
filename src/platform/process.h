// Child programs: found beside the editor's own executable or on PATH,
// started directly (never through a shell) with nothing of the editor's:
// a session of their own, so they cannot reach the terminal, /dev/null for
// their standard streams, default signal handling and an empty signal mask.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {

// What runs for a program name: the file of that name in the folder of the
// running executable when there is one, else the name itself, for a search
// of PATH. A name with a "/" is a path and is taken as it is.
std::string ProgramToRun(const std::string& name);

// A started child; destroying it before it has ended kills it and reaps it.
class ChildProcess {
 public:
  // Starts argv (argv[0] the program, as ProgramToRun finds it); nothing when
  // it cannot be started.
  static std::optional<ChildProcess> Start(const std::vector<std::string>& argv);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Whether it has ended (and been reaped); never blocks.
  bool Ended();

 private:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  pid_t pid_;
  bool reaped_ = false;
};

}  // namespace platform
