// A program on an 80x25 pseudo-terminal, for the benchmarks: started, fed
// keys, and waited on until its output settles, with the bytes it wrote.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

class PtyProgram {
 public:
  // Runs argv on a new pty with TERM=xterm-256color; prepare runs in the
  // child just before the exec (to set its environment).
  explicit PtyProgram(const std::vector<std::string>& argv, const std::function<void()>& prepare = {});
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // Waits until the program has written something and then been quiet for
  // the given time (or has ended).
  void Settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(150));
  void Send(const std::string& bytes);
  // Its resident memory in KiB, -1 if unknown.
  long Rss() const;
  // Waits for it to end; its exit code, -1 if it was killed.
  int Wait();

  Clock::time_point Started() const { return start_; }
  Clock::time_point LastByte() const { return lastByte_; }
  // When the last bytes were sent; the start when none were.
  Clock::time_point LastSend() const { return lastSend_; }
  std::size_t Bytes() const { return bytes_; }
  void ResetBytes() { bytes_ = 0; }
  bool Ended() const { return ended_; }

 private:
  bool Drain(int timeoutMs);
  int master_ = -1;
  pid_t child_ = -1;
  Clock::time_point start_{};
  Clock::time_point lastByte_{};
  Clock::time_point lastSend_{};
  std::size_t bytes_ = 0;
  bool ended_ = false;
  bool waited_ = false;
};

double Millis(Clock::duration d);

}  // namespace bench
