/*
 * Maps keys to reading actions, decides how many cells are said together, and drives speech and
 * display through one shared console. SpeakRun builds on SpeakCell, and both reach the speech
 * program through Speak, which keeps a failed run for FailureText to explain. Nothing here clears
 * that record, so CannotSpeak stays true after the first failure.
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

bool Pause(std::uint8_t cell) { return cell == ' ' || cell == '<' || cell == '>' || cell == '|'; }

std::uint8_t Capital(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c; }

}  // namespace

Action ActionOf(pc::PcKey key) {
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

std::size_t HeardAsOne(std::string_view cells, std::size_t from, std::int32_t least) {
  // The caller must pass from below cells.size(), as the index is unchecked.
  const auto base = Capital(static_cast<std::uint8_t>(cells[from]));
  if (least <= 0 || Pause(base)) return 1;
  std::size_t end = from + 1;
  while (end < cells.size() && Capital(static_cast<std::uint8_t>(cells[end])) == base) ++end;
  // With least 4, "aAAAg" from 0 gives 4, while "aAAg" has only 3 alike and gives 1, so each is
  // said singly.
  return end - from >= static_cast<std::size_t>(least) ? end - from : 1;
}

bool Listening::Speak(std::string_view word) {
  pc::ProgramRun run = console_.RunProgram(panel::SpeechArgumentsFor(word));
  if (run.Succeeded) return true;
  failure_ = std::move(run);
  return false;
}

std::string Listening::FailureText(std::string_view where) const {
  if (!failure_ || !failure_->Started) return "cannot run the speech program PLAYMODL";
  return "the speech program failed at " + std::string(where) + ": " + failure_->Why;
}

bool Listening::SpeakCell(std::uint8_t cell) {
  if (Pause(cell)) {
    console_.Sleep(BlankPauseMs);
    return true;
  }
  return Speak(std::string(1, static_cast<char>(cell)));
}

bool Listening::SpeakRun(std::uint8_t cell, std::size_t count) {
  // A failed cell ends the run here, so its count is not attempted.
  if (!SpeakCell(cell)) return false;
  return count <= 1 || Speak(std::to_string(count) + " times");
}

std::optional<Action> Listening::TakeAction() {
  if (std::optional<pc::PcKey> key = console_.TakeKey()) return ActionOf(*key);
  return std::nullopt;
}

Action Listening::Paused() {
  console_.Write(PausedText);
  Action next = Action::None;
  // Keys without an action are read and dropped, so the pause holds.
  while ((next = ActionOf(console_.ReadKey())) == Action::None) {
  }
  // Nine backspaces return to where the notice began, nine blanks cover it, and nine more put the
  // cursor back.
  const std::string back(PausedText.size(), '\b');
  console_.Write(back + std::string(PausedText.size(), ' ') + back);
  // Space becomes None, so a caller acting on the result does not pause again.
  return next == Action::Pause ? Action::None : next;
}

void Listening::ShowLine(std::string_view text, std::size_t offset, std::size_t count) {
  // The line is drawn as cells, so that no byte of a file reaches the terminal as it is.
  console_.Write("\r");
  if (count == 0) {
    console_.WriteCells(text);
    return;
  }
  // An offset past the end of text would make substr throw std::out_of_range.
  console_.WriteCells(text.substr(0, offset));
  console_.Mark(true);
  console_.WriteCells(text.substr(offset, count));
  console_.Mark(false);
  console_.WriteCells(text.substr(offset + count));
}

}  // namespace readback
