// The PC's speaker on this machine: a tone played by the speech server
// (speech/client/tone.h). The editor also asks PLAYMODL, once at start-up and
// without waiting for it, to get the server ready for the first base and the
// first tick.
#pragma once

#include <optional>

#include "platform/process.h"
#include "speech/client/tone.h"

namespace platform {

class Tone {
 public:
  Tone() = default;
  Tone(const Tone&) = delete;
  Tone& operator=(const Tone&) = delete;

  // Starts PLAYMODL --prepare in the background; it is never waited for
  // (a run that outlasts the editor is ended with it).
  void PrepareSpeech();
  // Sounds hz until Stop. False, at once, when no sound device can sound it
  // now: no server, a server without a device, or one that does not answer
  // within 1.5 ms (then the caller rings the bell).
  bool Start(int hz);
  void Stop() { link_.Stop(); }
  // Reaps the PLAYMODL --prepare run once it has ended, never waiting.
  void Tidy();

 private:
  speech::client::ToneLink link_;
  std::optional<ChildProcess> preparer_;
};

}  // namespace platform
