// The position is spoken only where bases are spoken (speech not silenced
// with Q), through the speech command as it speaks a typed base; the signal
// always sounds: the screen shows nothing of a disagreement.
#include "commands/check/verify.h"

#include <algorithm>
#include <vector>

#include "commands/panel/speech.h"
#include "editor/editor.h"
#include "screen/console.h"

namespace check {

namespace {

std::string First;
bool Verifying = false;

void Disagree() {
  screen::StartTone(DisagreeHighHz);
  screen::WaitMs(DisagreeHighMs);
  screen::StartTone(DisagreeLowHz);
  screen::WaitMs(DisagreeLowMs);
  screen::StopTone();
}

std::uint8_t Lower(std::uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<std::uint8_t>(c - 'A' + 'a') : c; }

}  // namespace

void StartVerifying(std::string firstCells) {
  First = std::move(firstCells);
  Verifying = true;
}

void StopVerifying() {
  First.clear();
  Verifying = false;
}

bool SameBase(std::uint8_t a, std::uint8_t b) { return Lower(a) == Lower(b); }

void CheckTyped(std::int32_t pos, std::uint8_t base) {
  if (!Verifying) return;
  if (pos >= 1 && pos <= static_cast<std::int32_t>(First.size()) &&
      SameBase(base, static_cast<std::uint8_t>(First[static_cast<std::size_t>(pos - 1)])))
    return;
  if (core::SpeakText != "Q")
    panel::RunSpeech(panel::SpeechArguments(panel::SpeechCommandFor(std::to_string(pos))));
  Disagree();
}

std::string Summary(std::string_view firstName) {
  const auto typed = static_cast<std::size_t>(std::max(core::EndPos - 1, 0));
  const std::size_t length = std::max(typed, First.size());
  std::vector<std::size_t> differing;
  for (std::size_t p = 1; p <= length; ++p) {
    if (p > typed || p > First.size() ||
        !SameBase(core::SeqBuffer[p - 1], static_cast<std::uint8_t>(First[p - 1])))
      differing.push_back(p);
  }
  std::string line = "nucleopad: " + std::to_string(differing.size()) + " of " + std::to_string(length) +
                     (length == 1 ? " base " : " bases ") + (differing.size() == 1 ? "differs" : "differ") +
                     " from " + std::string(firstName);
  for (std::size_t k = 0; k < differing.size() && k < NamedPositions; ++k)
    line += (k == 0 ? ": " : ", ") + std::to_string(differing[k]);
  if (differing.size() > NamedPositions)
    line += " and " + std::to_string(differing.size() - NamedPositions) + " more";
  return line;
}

}  // namespace check
