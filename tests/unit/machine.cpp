#include "machine.h"

#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <thread>
#include <vector>

namespace machine {

namespace {

constexpr std::string_view UserPrefix = "nucleopad-test-";

// useradd's and userdel's exit codes for "no such user" and "the name is taken".
constexpr int NoSuchUser = 6;
constexpr int NameTaken = 9;

// Runs useradd or userdel quietly; other processes may hold the lock on the
// password files for a moment, so a failure is tried again a few times
// (except the one given, which is an answer).
int Retried(const std::string& command, int answer) {
  int code = -1;
  for (int attempt = 0; attempt < 50; ++attempt) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 0 || code == answer) return code;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return code;
}

void RemoveUser(const std::string& name) { Retried("userdel " + name, NoSuchUser); }

// Users made by test processes that were killed before they could remove
// them: those whose number names no running process.
void RemoveLeftovers() {
  std::vector<std::string> left;
  ::setpwent();
  while (const passwd* pw = ::getpwent()) {
    const std::string_view name = pw->pw_name;
    if (!name.starts_with(UserPrefix)) continue;
    const std::string_view number = name.substr(UserPrefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), pid);
    if (error != std::errc{} || end != number.data() + number.size() || pid <= 0) continue;
    if (::kill(pid, 0) != 0 && errno == ESRCH) left.emplace_back(name);
  }
  ::endpwent();
  for (const std::string& name : left) RemoveUser(name);
}

// Mounts made from now on are the process's own: a mount namespace of its
// own, from which nothing propagates to the machine's. Taken once, by the
// thread that runs the tests; threads and children it starts later share it.
bool OwnMounts() {
  static const bool own =
      ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return own;
}

}  // namespace

TestUser::TestUser() : name_(std::string(UserPrefix) + std::to_string(::getpid())) {
  if (::geteuid() != 0) {
    whyNot_ = "needs root, to give files to another user (made with useradd)";
    return;
  }
  RemoveLeftovers();
  const std::string add = "useradd --system --no-create-home --shell /usr/sbin/nologin " + name_;
  int code = Retried(add, NameTaken);
  if (code == NameTaken) {
    // Left by an earlier process of the same number, or an earlier test of this one.
    RemoveUser(name_);
    code = Retried(add, NameTaken);
  }
  const passwd* pw = code == 0 ? ::getpwnam(name_.c_str()) : nullptr;
  if (pw == nullptr) {
    whyNot_ = "useradd could not make the user " + name_ + " (exit code " + std::to_string(code) + ")";
    if (code == 0) RemoveUser(name_);
    return;
  }
  ids_ = {pw->pw_uid, pw->pw_gid};
  made_ = true;
}

TestUser::~TestUser() {
  if (made_) RemoveUser(name_);
}

SmallDisk::SmallDisk(std::filesystem::path at, const char* options) : path_(std::move(at)), options_(options) {
  std::filesystem::create_directories(path_);
  mounted_ = OwnMounts() && ::mount("nucleopad-test", path_.c_str(), "tmpfs", 0, options_.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
}

void SmallDisk::Fill() const {
  std::ofstream filler(path_ / "filler", std::ios::binary);
  const std::string block(4096, 'x');
  for (int i = 0; i < 64 && filler.write(block.data(), block.size()); ++i) filler.flush();
}

bool SmallDisk::MakeReadOnly() const {
  return mounted_ && ::mount("nucleopad-test", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options_.c_str()) == 0;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  oldAction_ = std::signal(SIGXFSZ, SIG_IGN);
  ::getrlimit(RLIMIT_FSIZE, &old_);
  rlimit limit = old_;
  limit.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &old_);
  std::signal(SIGXFSZ, oldAction_);
}

}  // namespace machine
