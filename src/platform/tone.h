// The PC's speaker on this machine: a tone played by the speech server, which
// keeps a stream to the sound server open for it. The editor keeps one
// connection to the server for its whole run (so the server stays while the
// editor runs) and asks PLAYMODL, once at start-up and without waiting for
// it, to get the server ready for the first base and the first tick.
#pragma once

#include <chrono>
#include <optional>

#include "platform/process.h"

namespace platform {

class Tone {
 public:
  Tone() = default;
  ~Tone();
  Tone(const Tone&) = delete;
  Tone& operator=(const Tone&) = delete;

  // Starts PLAYMODL --prepare in the background; it is never waited for
  // (a run that outlasts the editor is ended with it).
  void PrepareSpeech();
  // Sounds hz until Stop. False, at once, when no sound device can sound it
  // now: no server, a server without a device, or one that does not answer
  // within 1.5 ms (then the caller rings the bell).
  bool Start(int hz);
  void Stop();
  // Reaps the PLAYMODL --prepare run once it has ended, never waiting.
  void Tidy();

 private:
  bool Link(std::chrono::steady_clock::time_point deadline);
  void Unlink();

  int fd_ = -1;
  std::optional<ChildProcess> preparer_;
  bool sounding_ = false;
};

}  // namespace platform
