// The backend on a real terminal: the 80x25 screen through ncursesw, keys
// read raw from the terminal and decoded by KeyDecoder, the bell, waits,
// child programs, and the signals that reach a full-screen program (window
// size changes, suspend and continue, termination, crashes).
//
// Constructing it takes the terminal over; destroying it (or Restore) gives
// the terminal back as it was found. One may exist at a time.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/backend.h"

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
  void Sleep(int ms) override;
  void RunProgram(const std::vector<std::string>& argv) override;
  void Restore() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
