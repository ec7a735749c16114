// The sink's monitor recorded as it arrives, and a program run and timed,
// for the speech benchmarks.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child.h"

namespace bench_speech {

using Clock = std::chrono::steady_clock;
namespace pt = playmodl_test;

// The sink's monitor as it arrives, with the time each piece arrived, so a
// sample's time on the monotonic clock can be told to within the piece.
class Recorder {
 public:
  explicit Recorder(const pt::EnvChanges& env, const std::string& sink = pt::PulseServer::Sink) {
    int fds[2];
    if (::pipe(fds) != 0) std::exit(1);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], 1);
      ::close(fds[0]);
      for (const auto& [name, value] : env)
        value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
      std::string device = "--device=" + sink + ".monitor";
      std::string rate = "--rate=" + std::to_string(pt::PulseServer::Rate);
      ::execlp("parec", "parec", device.c_str(), "--format=s16le", "--channels=1", rate.c_str(), "--raw",
               "--latency-msec=5", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    fd_ = fds[0];
    reader_ = std::thread([this] { Read(); });
  }
  ~Recorder() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    reader_.join();
    ::close(fd_);
  }
  // Onsets (on the monotonic clock) and lengths in ms of the bursts of sound.
  // The monitor sends nothing while nothing plays, so a burst ends where
  // 100 ms pass, in samples or in time, without an audible sample.
  std::vector<std::pair<Clock::time_point, double>> Bursts() { return Bursts(Clock::time_point{}); }
  // Those that begin at or after the time.
  std::vector<std::pair<Clock::time_point, double>> Bursts(Clock::time_point after) {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<Clock::time_point, double>> out;
    const long gap = pt::PulseServer::Rate / 10;
    long start = -1, last = -1;
    auto add = [&] {
      if (start >= 0 && TimeOf(start) >= after) out.push_back({TimeOf(start), 1000.0 * static_cast<double>(last - start + 1) / pt::PulseServer::Rate});
    };
    for (long n = 0; n < static_cast<long>(samples_.size()); ++n) {
      if (std::abs(samples_[static_cast<std::size_t>(n)]) < 300) continue;
      if (start < 0 || n - last > gap || TimeOf(n) - TimeOf(last) > std::chrono::milliseconds(100)) {
        add();
        start = n;
      }
      last = n;
    }
    add();
    return out;
  }
  // Every sample so far, with the time it is taken to have been played.
  std::vector<std::pair<Clock::time_point, std::int16_t>> Timed() {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<Clock::time_point, std::int16_t>> out;
    out.reserve(samples_.size());
    for (long n = 0; n < static_cast<long>(samples_.size()); ++n)
      out.push_back({TimeOf(n), samples_[static_cast<std::size_t>(n)]});
    return out;
  }

 private:
  void Read() {
    char buf[4096];
    std::string carry;
    for (;;) {
      ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) return;
      auto now = Clock::now();
      std::lock_guard lock(mutex_);
      carry.append(buf, static_cast<std::size_t>(n));
      std::size_t whole = carry.size() / 2 * 2;
      for (std::size_t i = 0; i < whole; i += 2)
        samples_.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(carry[i]) |
                                                     (static_cast<std::uint8_t>(carry[i + 1]) << 8)));
      carry.erase(0, whole);
      arrivals_[static_cast<long>(samples_.size())] = now;  // the time the samples up to here had arrived
    }
  }
  Clock::time_point TimeOf(long sample) {
    auto it = arrivals_.upper_bound(sample);
    if (it == arrivals_.end()) return arrivals_.rbegin()->second;
    auto back = std::chrono::duration<double>(static_cast<double>(it->first - sample) / pt::PulseServer::Rate);
    return it->second - std::chrono::duration_cast<Clock::duration>(back);
  }
  pid_t pid_ = -1;
  int fd_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::vector<std::int16_t> samples_;
  std::map<long, Clock::time_point> arrivals_;
};

// A program run to its end, found on PATH, its standard streams on
// /dev/null: when it was spawned, when it ended, its exit code (-1 when it
// was killed or could not start).
struct Run {
  Clock::time_point Start;
  Clock::time_point End;
  int ExitCode = -1;
};

inline Run Spawn(const std::vector<std::string>& argv, const pt::EnvChanges& env) {
  std::vector<std::string> args = argv;
  std::vector<std::string> vars = pt::ChildEnvironment(env);
  std::vector<char*> argp, envp;
  for (auto& a : args) argp.push_back(a.data());
  for (auto& v : vars) envp.push_back(v.data());
  argp.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  Run r;
  pid_t pid = -1;
  r.Start = Clock::now();
  if (posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.End = Clock::now();
    r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return r;
}

// The middle of the values (the upper of the two middle ones), 0 for none.
inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace bench_speech
