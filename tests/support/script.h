// A backend that plays keys from a script and records what the program does
// with the screen, the speaker, waits and programs, without a terminal and
// without sleeping. Tests and the fuzz target run the whole editor on it.
//
// A script gives keys in one of two ways. Keys is a list of PC keys handed
// out one per read. Input is what a terminal sends: bytes with the time they
// arrive on a clock of the backend's own, which Sleep, every program run
// (RunTakes; one run until a key ends when input arrives) and a read
// waiting for input advance. As the terminal backend
// does in every wait, the bytes reach the real key decoder at their arrival
// time whatever the program is doing, and the decoded keys queue for the
// reads; while the decoder holds its limit of keys, bytes wait and are fed
// when it has room, at that time. Keys go first, then Input.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "pc/backend.h"
#include "pc/keydecoder.h"
#include "pc/pckeys.h"

namespace script {

using pc::Cells;
using pc::Millis;
using pc::PcKey;
namespace scan = pc::scan;

// Bytes a terminal sends, and when they arrive (ms on the backend's clock).
struct Typed {
  Millis At;
  std::string Bytes;
};

// Thrown by ScriptBackend::ReadKey when the script has run out of keys (and
// of input, with nothing left for the decoder to give).
struct ScriptEnd {};

class ScriptBackend final : public pc::Backend {
 public:
  struct Frame {
    Cells Screen;
    int Col;
    int Row;
  };
  enum class EventKind { Present, Read, Bell, StartTone, StopTone, Sleep, Run, Invalidate };
  struct Event {
    EventKind Kind;
    int Ms = 0;                      // Sleep
    int Hz = 0;                      // StartTone
    PcKey Key{};                     // Read
    std::vector<std::string> Argv;   // Run
    Millis At = 0;                   // the clock when it happened (a Sleep or Run: when it began)
    bool UntilKey = false;           // Run: one a key ends
    Millis Lasted = 0;               // Run: how long it ran
  };

  ScriptBackend() = default;
  explicit ScriptBackend(std::vector<PcKey> keys) : Keys(keys.begin(), keys.end()) {}

  void Present(const Cells& cells, int col, int row) override;
  void Invalidate() override;
  PcKey ReadKey() override;
  void Bell() override;
  void StartTone(int hz) override;
  void StopTone() override;
  void Sleep(int ms) override;
  void RunProgram(const std::vector<std::string>& argv) override;
  // Ends at once when a key waits, else when the next key is decoded, or after RunTakes.
  void RunProgramUntilKey(const std::vector<std::string>& argv) override;
  // A key of Keys, or one decoded from the input that has arrived (or held back by the Esc delay).
  bool KeyWaiting() override;
  void Restore() override {}

  // Events of one kind, in order.
  std::vector<Event> EventsOf(EventKind kind) const;

  std::deque<PcKey> Keys;
  std::deque<Typed> Input;          // in order of arrival
  Millis Clock = 0;
  Millis RunTakes = 0;              // how long every program run lasts on the clock
  pc::KeyDecoder Decoder;           // decodes Input; replace it for another configuration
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
  // The clock runs on to the time given, feeding the input that arrives meanwhile.
  void AdvanceTo(Millis to);
  PcKey NextTypedKey();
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
