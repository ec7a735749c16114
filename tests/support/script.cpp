/*
 * Plays scripted keys and terminal bytes against a simulated clock and records what the program
 * asks for. Sleeps, program runs and waiting reads all move time through AdvanceTo, which feeds
 * the decoder on the way, so bytes arrive even while the program is busy. Reads use up the
 * ready-made keys first and only then wait for decoded ones.
 */
#include "script.h"

#include <algorithm>
#include <optional>

#include "pc/pckeys.h"

namespace script {

void ScriptBackend::Record(Event event) {
  // Stamped with the current clock, so callers record before they advance it.
  event.At = Clock;
  if (KeepEvents) Events.push_back(std::move(event));
}

void ScriptBackend::AdvanceTo(Millis to) {
  while (!Input.empty() && Input.front().At <= to && !Decoder.Full()) {
    // Bytes held back by a full decoder are fed late, never in the past: due at 50 with the clock
    // at 80, they go in at 80.
    Clock = std::max(Clock, Input.front().At);
    Decoder.Feed(Input.front().Bytes, Clock);
    Input.pop_front();
  }
  Clock = std::max(Clock, to);
}

// The read waits, as on a terminal, for the next bytes or for the escape
// delay of bytes held back, whichever comes first.
PcKey ScriptBackend::NextTypedKey() {
  for (;;) {
    if (std::optional<PcKey> key = Decoder.Next()) return *key;
    std::optional<Millis> until = Decoder.Deadline();
    if (!Input.empty()) {
      const Millis next = std::max(Input.front().At, Clock);
      until = until ? std::min(*until, next) : next;
    }
    // No bytes to come and none held back: waiting longer could never give a key.
    if (!until) throw ScriptEnd{};
    AdvanceTo(*until);
    // Expiry follows feeding, so bytes due exactly at the deadline still reach the decoder first.
    Decoder.Expire(Clock);
  }
}

void ScriptBackend::Present(const Cells& cells, int col, int row) {
  Last = Frame{cells, col, row};
  if (KeepFrames) Frames.push_back(Last);
  Record({.Kind = EventKind::Present});
}

void ScriptBackend::Invalidate() { Record({.Kind = EventKind::Invalidate}); }

PcKey ScriptBackend::ReadKey() {
  // Called before Keys is looked at, so a key the hook adds can serve this very read.
  if (BeforeRead) BeforeRead();
  PcKey key{};
  if (!Keys.empty()) {
    key = Keys.front();
    Keys.pop_front();
  } else {
    key = NextTypedKey();
  }
  Record({.Kind = EventKind::Read, .Key = key});
  return key;
}

void ScriptBackend::Bell() { Record({.Kind = EventKind::Bell}); }

void ScriptBackend::StartTone(int hz) { Record({.Kind = EventKind::StartTone, .Hz = hz}); }

void ScriptBackend::StopTone() { Record({.Kind = EventKind::StopTone}); }

void ScriptBackend::Sleep(int ms) {
  Record({.Kind = EventKind::Sleep, .Ms = ms});
  AdvanceTo(Clock + std::max(ms, 0));
}

void ScriptBackend::RunProgram(const std::vector<std::string>& argv) {
  Record({.Kind = EventKind::Run, .Argv = argv, .Lasted = RunTakes});
  if (Runner) Runner(argv);
  AdvanceTo(Clock + RunTakes);
}

void ScriptBackend::RunProgramUntilKey(const std::vector<std::string>& argv) {
  const Millis start = Clock;
  Record({.Kind = EventKind::Run, .Argv = argv, .UntilKey = true});
  // An index, not a reference: Runner may record more events and make the vector reallocate.
  const std::size_t recorded = Events.size();
  if (Runner) Runner(argv);
  const Millis end = Clock + RunTakes;
  while (!KeyWaiting() && !Input.empty() && Input.front().At < end) AdvanceTo(Input.front().At);
  if (!KeyWaiting()) AdvanceTo(end);
  // With RunTakes 1000 and a key decoded 300 ms after the start, this becomes 300.
  if (KeepEvents) Events[recorded - 1].Lasted = Clock - start;
}

bool ScriptBackend::KeyWaiting() {
  // Moves no time, but feeds bytes already due that the decoder now has room for.
  AdvanceTo(Clock);
  return !Keys.empty() || Decoder.Queued() > 0 || Decoder.Deadline().has_value();
}

std::vector<ScriptBackend::Event> ScriptBackend::EventsOf(EventKind kind) const {
  std::vector<Event> out;
  for (const Event& e : Events)
    if (e.Kind == kind) out.push_back(e);
  return out;
}

std::vector<PcKey> TypeText(std::string_view text) {
  std::vector<PcKey> keys;
  for (char c : text) keys.push_back(Ch(static_cast<std::uint8_t>(c)));
  return keys;
}

PcKey Alt(char letter) { return Ext(pc::LetterScanCode(letter)); }

std::vector<PcKey> Script(std::initializer_list<std::vector<PcKey>> pieces) {
  std::vector<PcKey> keys;
  for (const auto& p : pieces) keys.insert(keys.end(), p.begin(), p.end());
  return keys;
}

}  // namespace script
