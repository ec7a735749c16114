#include "script.h"

#include "pc/pckeys.h"

namespace script {

void ScriptBackend::Record(Event event) {
  if (KeepEvents) Events.push_back(std::move(event));
}

void ScriptBackend::Present(const Cells& cells, int col, int row) {
  Last = Frame{cells, col, row};
  if (KeepFrames) Frames.push_back(Last);
  Record({.Kind = EventKind::Present});
}

void ScriptBackend::Invalidate() { Record({.Kind = EventKind::Invalidate}); }

PcKey ScriptBackend::ReadKey() {
  if (BeforeRead) BeforeRead();
  if (Keys.empty()) throw ScriptEnd{};
  PcKey key = Keys.front();
  Keys.pop_front();
  Record({.Kind = EventKind::Read, .Key = key});
  return key;
}

void ScriptBackend::Bell() { Record({.Kind = EventKind::Bell}); }

void ScriptBackend::Sleep(int ms) { Record({.Kind = EventKind::Sleep, .Ms = ms}); }

void ScriptBackend::RunProgram(const std::vector<std::string>& argv) {
  Record({.Kind = EventKind::Run, .Argv = argv});
  if (Runner) Runner(argv);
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
