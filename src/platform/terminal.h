// The backend on a real terminal: the 80x25 screen through ncursesw, keys
// read raw from the terminal and decoded by KeyDecoder, the bell, the tone
// (tone.h), waits, child programs, and the signals that reach a full-screen program (window
// size changes, suspend and continue, termination, crashes).
//
// Constructing it takes the terminal over; destroying it (or Restore) gives
// the terminal back as it was found. One may exist at a time.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/backend.h"
#include "platform/tone.h"

namespace platform {

// The terminal cannot be used: there is none, its type is unknown, or it
// cannot place the cursor. Thrown before anything is written to it; the
// message says why, for the program to print after its own name.
class TerminalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TerminalBackend final : public pc::Backend {
 public:
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  void Present(const pc::Cells& cells, int col, int row) override;
  void Invalidate() override;
  pc::PcKey ReadKey() override;
  void Bell() override;
  // The tone through the sound device; the bell where there is none.
  void StartTone(int hz) override;
  void StopTone() override;
  void Sleep(int ms) override;
  void RunProgram(const std::vector<std::string>& argv) override;
  void RunProgramUntilKey(const std::vector<std::string>& argv) override;
  bool KeyWaiting() override;
  // The too-small notice is said once as it comes up, until a key is typed.
  void SayNoticesWith(std::vector<std::string> command) override;
  void Restore() override;
  // Gets the speech program ready for the first base and the first tone,
  // in the background (see Tone).
  void PrepareSound() { tone_.PrepareSpeech(); }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Tone tone_;
};

}  // namespace platform
