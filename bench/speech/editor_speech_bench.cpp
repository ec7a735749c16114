// The editor speaking typed bases through the real PLAYMODL into a PulseAudio
// server of its own (a null sink, recorded from its monitor), on a pty: per
// key at the default options, how long until PLAYMODL runs, until it hands
// its first samples to the sound device, until they are heard at the sink,
// and how long the editor is blocked, against the length of the sound.
//   editor_speech_bench [rounds]        (rounds of A, C, G, T; default 5)
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "child.h"
#include "ptyprogram.h"

namespace {

using bench::Clock;
namespace pt = playmodl_test;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The sink's monitor as it arrives, with the time each piece arrived, so a
// sample's time on the monotonic clock can be told to within the piece.
class Recorder {
 public:
  explicit Recorder(const pt::EnvChanges& env) {
    int fds[2];
    if (::pipe(fds) != 0) std::exit(1);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], 1);
      ::close(fds[0]);
      for (const auto& [name, value] : env)
        value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
      std::string device = std::string("--device=") + pt::PulseServer::Sink + ".monitor";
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
  std::vector<std::pair<Clock::time_point, double>> Bursts() {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<Clock::time_point, double>> out;
    const long gap = pt::PulseServer::Rate / 10;
    long start = -1, last = -1;
    auto add = [&] {
      if (start >= 0) out.push_back({TimeOf(start), 1000.0 * static_cast<double>(last - start + 1) / pt::PulseServer::Rate});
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

// The notes the timing library wrote: start, write, drained, per run of PLAYMODL.
std::vector<std::map<std::string, Clock::time_point>> ReadNotes(const std::string& file) {
  std::vector<std::map<std::string, Clock::time_point>> runs;
  std::ifstream in(file);
  std::string what;
  long long ns = 0;
  while (in >> what >> ns) {
    if (what == "start") runs.emplace_back();
    if (!runs.empty()) runs.back()[what] = Clock::time_point(std::chrono::nanoseconds(ns));
  }
  return runs;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  pt::TempDir dir;
  pt::PulseServer server;
  if (std::string why = pt::StartPulseServer(dir.Path(), server); !why.empty()) {
    std::fprintf(stderr, "no sound server: %s\n", why.c_str());
    return 1;
  }
  Recorder recorder(server.ClientEnv);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::string notes = (dir.Path() / "notes").string();
  const std::string buildDir = EDITOR_BUILD_DIR;
  bench::PtyProgram editor({buildDir + "/nucleopad"}, [&] {
    for (const auto& [name, value] : server.ClientEnv)
      value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    ::setenv("PATH", (buildDir + ":/usr/bin:/bin").c_str(), 1);
    ::setenv("LD_PRELOAD", TIMING_SHIM_PATH, 1);
    ::setenv("PLAYMODL_TIMING", notes.c_str(), 1);
  });
  editor.Settle();
  editor.Send("\r\r\r\r");
  editor.Settle();
  std::vector<Clock::time_point> keys;
  std::vector<Clock::time_point> done;
  for (int r = 0; r < rounds; ++r)
    for (char base : std::string("ACGT")) {
      keys.push_back(Clock::now());
      editor.Send(std::string(1, base));
      editor.Settle(std::chrono::milliseconds(700));  // quiet for longer than a letter is spoken
      done.push_back(editor.LastByte());
    }
  editor.Send("\x1b");
  editor.Settle();
  editor.Send("\r");
  editor.Wait();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto runs = ReadNotes(notes);
  auto bursts = recorder.Bursts();
  if (runs.size() != keys.size() || bursts.size() != keys.size()) {
    std::fprintf(stderr, "expected %zu runs and sounds, got %zu and %zu\n", keys.size(), runs.size(), bursts.size());
    for (auto& b : bursts) std::fprintf(stderr, "burst at %.1f ms, %.1f ms long\n", bench::Millis(b.first - keys[0]), b.second);
    return 1;
  }
  std::map<char, std::vector<double>> started, written, heard, blocked, sound, over;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    char base = "ACGT"[i % 4];
    started[base].push_back(bench::Millis(runs[i]["start"] - keys[i]));
    written[base].push_back(bench::Millis(runs[i]["write"] - keys[i]));
    heard[base].push_back(bench::Millis(bursts[i].first - keys[i]));
    blocked[base].push_back(bench::Millis(done[i] - keys[i]));
    sound[base].push_back(bursts[i].second);
    over[base].push_back(bench::Millis(done[i] - keys[i]) - bursts[i].second);
  }
  std::printf("medians over %d rounds, ms from the key:\n", rounds);
  std::printf("base  PLAYMODL runs  first samples written  heard at the sink  editor blocked  sound  blocked beyond the sound\n");
  for (char base : std::string("ACGT"))
    std::printf("%c     %13.1f  %21.1f  %17.1f  %14.1f  %5.1f  %24.1f\n", base, Median(started[base]),
                Median(written[base]), Median(heard[base]), Median(blocked[base]), Median(sound[base]),
                Median(over[base]));
  return 0;
}
