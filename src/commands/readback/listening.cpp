/*
 * Turns keys into actions and words into runs of the speech program, for a loop that reads cells
 * aloud. A failed run is kept in failure_, which no later success clears, so the loop can stop on
 * a false result and then ask FailureText for the reason. Keys are polled through TakeAction or
 * waited for in Paused; both translate them with ActionOf.
 */
#include "commands/readback/listening.h"

#include <utility>

#include "commands/panel/speech.h"
#include "pc/pckeys.h"

namespace readback {

namespace {

constexpr std::uint8_t KeySpace = ' ';
constexpr std::uint8_t KeyBackspace = 8;
constexpr std::uint8_t KeyCtrlC = 3;
constexpr std::uint8_t KeyEsc = 27;

constexpr std::string_view PausedText = " (paused)";

}  // namespace

Action ActionOf(pc::PcKey key) {
  // Keys without a character, such as the arrows, come with Char 0 and are told apart by scan
  // code.
  if (key.Char == 0) {
    if (key.Scan == pc::scan::Left) return Action::Back;
    if (key.Scan == pc::scan::Right) return Action::Next;
    return Action::None;
  }
  switch (key.Char) {
    case KeySpace: return Action::Pause;
    case KeyBackspace: return Action::Back;
    case 'q': case KeyEsc: case KeyCtrlC: return Action::Stop;
    default: return Action::None;
  }
}

bool Listening::Speak(std::string_view word) {
  pc::ProgramRun run = console_.RunProgram(panel::SpeechArguments(panel::SpeechCommandFor(word)));
  if (run.Succeeded) return true;
  failure_ = std::move(run);
  return false;
}

std::string Listening::FailureText(std::string_view where) const {
  if (!failure_ || !failure_->Started) return "cannot run the speech program PLAYMODL";
  return "the speech program failed at " + std::string(where) + ": " + failure_->Why;
}

bool Listening::SpeakCell(std::uint8_t cell) {
  // These cells never reach Speak, so they cannot set failure_.
  if (cell == ' ' || cell == '<' || cell == '>' || cell == '|') {
    console_.Sleep(BlankPauseMs);
    return true;
  }
  return Speak(std::string(1, static_cast<char>(cell)));
}

std::optional<Action> Listening::TakeAction() {
  if (std::optional<pc::PcKey> key = console_.TakeKey()) return ActionOf(*key);
  return std::nullopt;
}

Action Listening::Paused() {
  console_.Write(PausedText);
  Action next = Action::None;
  // Keys that stand for no action are read and dropped, and the pause holds.
  while ((next = ActionOf(console_.ReadKey())) == Action::None) {
  }
  // Nine backspaces, nine blanks, nine backspaces: the note is wiped and the cursor ends where the
  // note began.
  const std::string back(PausedText.size(), '\b');
  console_.Write(back + std::string(PausedText.size(), ' ') + back);
  return next == Action::Pause ? Action::None : next;
}

void Listening::ShowLine(std::string_view text, std::size_t offset, std::size_t count) {
  // The line is drawn as cells, so that no byte of a file reaches the terminal as it is.
  console_.Write("\r");
  if (count == 0) {
    console_.WriteCells(text);
    return;
  }
  console_.WriteCells(text.substr(0, offset));
  console_.Mark(true);
  console_.WriteCells(text.substr(offset, count));
  console_.Mark(false);
  console_.WriteCells(text.substr(offset + count));
}

}  // namespace readback
