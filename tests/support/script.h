// A backend that plays keys from a script and records what the program does
// with the screen, the speaker, waits and programs, without a terminal and
// without sleeping. Tests and the fuzz target run the whole editor on it.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "pc/backend.h"
#include "pc/pckeys.h"

namespace script {

using pc::Cells;
using pc::PcKey;
namespace scan = pc::scan;

// Thrown by ScriptBackend::ReadKey when the script has run out of keys.
struct ScriptEnd {};

class ScriptBackend final : public pc::Backend {
 public:
  struct Frame {
    Cells Screen;
    int Col;
    int Row;
  };
  enum class EventKind { Present, Read, Bell, Sleep, Run, Invalidate };
  struct Event {
    EventKind Kind;
    int Ms = 0;                      // Sleep
    PcKey Key{};                     // Read
    std::vector<std::string> Argv;   // Run
  };

  ScriptBackend() = default;
  explicit ScriptBackend(std::vector<PcKey> keys) : Keys(keys.begin(), keys.end()) {}

  void Present(const Cells& cells, int col, int row) override;
  void Invalidate() override;
  PcKey ReadKey() override;
  void Bell() override;
  void Sleep(int ms) override;
  void RunProgram(const std::vector<std::string>& argv) override;
  void Restore() override {}

  // Events of one kind, in order.
  std::vector<Event> EventsOf(EventKind kind) const;

  std::deque<PcKey> Keys;
  Frame Last{};                     // the frame presented last
  std::vector<Frame> Frames;        // every frame, while KeepFrames is set
  bool KeepFrames = true;
  std::vector<Event> Events;
  bool KeepEvents = true;
  // Runs at every key read, before the key is handed out (after the frame is presented).
  std::function<void()> BeforeRead;
  // Runs in place of starting a program.
  std::function<void(const std::vector<std::string>&)> Runner;

 private:
  void Record(Event event);
};

// Script builders.
std::vector<PcKey> TypeText(std::string_view text);   // each byte as a typed character
inline constexpr PcKey Ext(std::uint8_t scan) { return PcKey{0, scan}; }
inline constexpr PcKey Ch(std::uint8_t c) { return PcKey{c, 0}; }
PcKey Alt(char letter);                               // Alt and a letter: 0 and its scan code
inline constexpr PcKey KeyEnter{13, 0};
inline constexpr PcKey KeyEsc{27, 0};
inline constexpr PcKey KeyBackspace{8, 0};
inline constexpr PcKey KeyUp{0, scan::Up};
inline constexpr PcKey KeyDown{0, scan::Down};
inline constexpr PcKey KeyLeft{0, scan::Left};
inline constexpr PcKey KeyRight{0, scan::Right};

// Joins pieces of a script.
std::vector<PcKey> Script(std::initializer_list<std::vector<PcKey>> pieces);

}  // namespace script
