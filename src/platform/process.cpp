#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <string_view>
#include <utility>

#include "platform/signals.h"

extern char** environ;

namespace platform {

namespace {

// NAME=value for each variable set for children.
std::vector<std::string> childVariables;

bool SetForChildren(std::string_view entry) {
  const std::size_t equals = entry.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view name = entry.substr(0, equals + 1);
  return std::any_of(childVariables.begin(), childVariables.end(),
                     [name](const std::string& v) { return std::string_view(v).starts_with(name); });
}

// The editor's environment with the children's variables in place.
std::vector<char*> ChildEnvironment() {
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!SetForChildren(*e)) env.push_back(*e);
  }
  for (std::string& v : childVariables) env.push_back(v.data());
  env.push_back(nullptr);
  return env;
}

// The folder of the running executable, with its final "/"; empty when the
// system cannot say.
std::string OwnFolder() {
  std::array<char, 4096> path{};
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return {};
  std::string exe(path.data(), static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The spawn's attributes and file actions, released however the start ends.
struct SpawnSetup {
  posix_spawn_file_actions_t Actions;
  posix_spawnattr_t Attr;
  bool Ready = false;
  SpawnSetup() {
    if (posix_spawn_file_actions_init(&Actions) != 0) return;
    if (posix_spawnattr_init(&Attr) != 0) {
      posix_spawn_file_actions_destroy(&Actions);
      return;
    }
    Ready = true;
  }
  ~SpawnSetup() {
    if (!Ready) return;
    posix_spawnattr_destroy(&Attr);
    posix_spawn_file_actions_destroy(&Actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

std::string ProgramToRun(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const std::string folder = OwnFolder();
  if (!folder.empty() && IsExecutableFile(folder + name)) return folder + name;
  return name;
}

void SetChildVariable(const std::string& name, const std::string& value) {
  const std::string entry = name + "=";
  std::erase_if(childVariables, [&entry](const std::string& v) { return v.starts_with(entry); });
  childVariables.push_back(entry + value);
}

std::optional<ChildProcess> ChildProcess::Start(const std::vector<std::string>& argv, bool keepErrors) {
  if (argv.empty()) return std::nullopt;
  const std::string program = ProgramToRun(argv[0]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  SpawnSetup setup;
  if (!setup.Ready) return std::nullopt;
  posix_spawn_file_actions_addopen(&setup.Actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&setup.Actions, 1, "/dev/null", O_WRONLY, 0);
  UniqueFd errors, errorsIn;
  if (keepErrors) {
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) return std::nullopt;
    errors.Reset(ends[0]);
    errorsIn.Reset(ends[1]);
    ::fcntl(errors.Get(), F_SETFL, O_NONBLOCK);
    posix_spawn_file_actions_adddup2(&setup.Actions, errorsIn.Get(), 2);
  } else {
    posix_spawn_file_actions_addopen(&setup.Actions, 2, "/dev/null", O_WRONLY, 0);
  }
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&setup.Attr, &all);
  posix_spawnattr_setsigmask(&setup.Attr, &none);
  posix_spawnattr_setflags(&setup.Attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  std::vector<char*> env = ChildEnvironment();
  // A program path is run as it is; a bare name is looked up on PATH.
  if (posix_spawnp(&pid, program.c_str(), &setup.Actions, &setup.Attr, args.data(), env.data()) != 0)
    return std::nullopt;
  // Not reaped yet, so the number is still this child's. A kernel without
  // pidfds (before Linux 5.3) gives -1.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0u));
  signals::SetChildGroup(pid);
  return ChildProcess(pid, pidfd, std::move(errors));
}

std::string ChildProcess::Errors() const {
  std::string text;
  if (!errors_.IsOpen()) return text;
  std::array<char, 4096> buffer;
  ssize_t n = 0;
  while (text.size() < buffer.size() && (n = ::read(errors_.Get(), buffer.data(), buffer.size())) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;  // EAGAIN: all there is (another holder of the pipe may keep it open)
    }
    text.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return text;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_),
      pidfd_(std::move(other.pidfd_)),
      errors_(std::move(other.errors_)),
      status_(other.status_),
      reaped_(other.reaped_) {
  other.reaped_ = true;
}

ChildProcess::~ChildProcess() { Stop(); }

bool ChildProcess::HasExited() const {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
    return errno != EINTR;  // no such child any more: nothing left to wait for
  return info.si_pid == pid_;
}

void ChildProcess::Reap() {
  signals::SetChildGroup(0);
  while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
}

bool ChildProcess::Ended() {
  if (reaped_) return true;
  if (!HasExited()) return false;
  Reap();
  return true;
}

void ChildProcess::Stop() {
  if (reaped_) return;
  if (!HasExited()) {
    ::kill(-pid_, SIGTERM);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(StopGraceMs);
    while (!HasExited()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) break;
      if (pidfd_.IsOpen()) {
        pollfd fd{pidfd_.Get(), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left));  // a signal cuts it short: look again
      } else {
        const timespec step{0, std::min<long>(left, 5) * 1000000L};
        ::nanosleep(&step, nullptr);
      }
    }
  }
  // Whatever of the group is left: while the child is not reaped, its
  // group's number cannot have been given to anyone else.
  ::kill(-pid_, SIGKILL);
  Reap();
}

}  // namespace platform
