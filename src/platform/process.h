// Child programs: found beside the editor's own executable or on PATH,
// started directly (never through a shell) with nothing of the editor's:
// a session of their own, so they cannot reach the terminal, /dev/null for
// their standard streams (standard error, if asked, into a pipe kept for the
// caller to read), default signal handling and an empty signal mask. They
// get the editor's environment, with the variables set for children in place
// of the editor's own.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/unique_fd.h"

namespace platform {

// What runs for a program name: the file of that name in the folder of the
// running executable when there is one, else the name itself, for a search
// of PATH. A name with a "/" is a path and is taken as it is.
std::string ProgramToRun(const std::string& name);

// Every child started from now on gets NAME=value in its environment, in
// place of any NAME the editor has; the editor's own environment stays as
// it is.
void SetChildVariable(const std::string& name, const std::string& value);

// A started child, the leader of a process group of its own (with whatever
// it starts in turn). Destroying it before it has ended ends the group, as
// Stop does, and reaps the child. While it runs, a crash of the editor kills
// its group (the latest child's, should there be several).
class ChildProcess {
 public:
  // How long Stop lets the group end by SIGTERM before it kills it.
  static constexpr int StopGraceMs = 500;

  // Starts argv (argv[0] the program, as ProgramToRun finds it); nothing when
  // it cannot be started. With keepErrors, what it writes on standard error
  // is kept (as much as a pipe holds: beyond that it waits to write).
  static std::optional<ChildProcess> Start(const std::vector<std::string>& argv, bool keepErrors = false);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Whether it has ended (and been reaped); never blocks.
  bool Ended();
  // Readable (POLLIN) once the child has ended, to wait on without missing
  // the moment; -1 on a system that cannot give one, where the waiter has to
  // ask Ended now and then.
  int EndFd() const { return pidfd_.Get(); }
  // Ends the child and its process group: SIGTERM, then SIGKILL if the child
  // has not ended after StopGraceMs; then reaps it. Nothing if it has ended.
  void Stop();
  // Once it has ended: its wait status (as waitpid gives it), and the first
  // of what it wrote on standard error, when that was kept.
  int Status() const { return status_; }
  std::string Errors() const;

 private:
  ChildProcess(pid_t pid, int pidfd, UniqueFd errors) : pid_(pid), pidfd_(pidfd), errors_(std::move(errors)) {}
  // Whether the child has ended, without reaping it.
  bool HasExited() const;
  void Reap();
  pid_t pid_;
  UniqueFd pidfd_;
  UniqueFd errors_;  // the read end of its standard error, when kept
  int status_ = 0;
  bool reaped_ = false;
};

}  // namespace platform
