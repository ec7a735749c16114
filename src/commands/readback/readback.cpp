// The reading runs on a position: the cell being read. A key moves it, and
// moving it to another place always announces the place first, so the ear
// knows where it is; reading on from one group into the next announces the
// next group's start.
#include "commands/readback/readback.h"

#include <algorithm>
#include <optional>

#include "commands/files/forms.h"
#include "commands/panel/speech.h"
#include "editor/editor.h"
#include "pc/pckeys.h"

namespace readback {

namespace {

constexpr std::uint8_t KeySpace = ' ';
constexpr std::uint8_t KeyBackspace = 8;
constexpr std::uint8_t KeyCtrlC = 3;
constexpr std::uint8_t KeyEsc = 27;

enum class Action { None, Pause, Back, Next, Stop };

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

// One run of reading: the console, the cells, and where reading stands.
class Reading {
 public:
  Reading(std::string_view cells, const ReadOptions& options, pc::LineConsole& console)
      : cells_(cells), options_(options), console_(console), pos_(options.From), at_(options.From) {}

  ReadEnd Run();

 private:
  std::int32_t Count() const { return static_cast<std::int32_t>(cells_.size()); }
  std::int32_t GroupStart(std::int32_t pos) const { return (pos - 1) / options_.Group * options_.Group + 1; }
  std::int32_t GroupEnd(std::int32_t pos) const { return std::min(GroupStart(pos) + options_.Group - 1, Count()); }
  std::uint8_t CellAt(std::int32_t pos) const { return static_cast<std::uint8_t>(cells_[static_cast<std::size_t>(pos - 1)]); }

  bool Speak(std::string_view word);
  void ShowLine(std::int32_t marked);
  // Acts on the keys typed so far; false when reading is to stop.
  bool TakeKeys();
  bool Act(Action action);
  void MoveTo(std::int32_t pos);

  std::string_view cells_;
  const ReadOptions& options_;
  pc::LineConsole& console_;
  std::int32_t pos_;            // the cell read next
  std::int32_t at_;             // where reading stands for the keys: the cell just read, or moved to
  std::int32_t lineFrom_ = 0;   // the first cell of the line on show
  bool announce_ = true;        // the position is to be spoken before the cell
  std::int32_t heard_ = 0;      // the last cell read, 0 before the first
  std::optional<std::string> failed_;  // why speech failed, once it has
};

bool Reading::Speak(std::string_view word) {
  const pc::ProgramRun run = console_.RunProgram(panel::SpeechArguments(panel::SpeechCommandFor(word)));
  if (run.Succeeded) return true;
  failed_ = run.Started ? "the speech program failed at base " + std::to_string(pos_) + ": " + run.Why
                        : "cannot run the speech program PLAYMODL";
  return false;
}

// The line of the group from where reading entered it, labelled with that
// position, written over itself with the cell being read marked.
void Reading::ShowLine(std::int32_t marked) {
  console_.Write("\r");
  console_.Write(files::LineLabel(lineFrom_));
  for (std::int32_t p = lineFrom_; p <= GroupEnd(lineFrom_); ++p) {
    if (p == marked) console_.Mark(true);
    console_.Write(std::string(1, static_cast<char>(CellAt(p))));
    if (p == marked) console_.Mark(false);
  }
}

void Reading::MoveTo(std::int32_t pos) {
  ShowLine(0);
  console_.Write("\r\n");
  pos_ = at_ = pos;
  announce_ = true;
}

bool Reading::Act(Action action) {
  const std::int32_t start = GroupStart(at_);
  switch (action) {
    case Action::None:
      return true;
    case Action::Stop:
      return false;
    case Action::Back:
      MoveTo(at_ == start ? std::max(start - options_.Group, 1) : start);
      return true;
    case Action::Next:
      MoveTo(start + options_.Group);
      return true;
    case Action::Pause:
      console_.Write(" (paused)");
      for (;;) {
        const Action next = ActionOf(console_.ReadKey());
        if (next == Action::None) continue;
        console_.Write("\b\b\b\b\b\b\b\b\b         \b\b\b\b\b\b\b\b\b");
        return next == Action::Pause ? true : Act(next);
      }
  }
  return true;
}

bool Reading::TakeKeys() {
  while (std::optional<pc::PcKey> key = console_.TakeKey())
    if (!Act(ActionOf(*key))) return false;
  return true;
}

ReadEnd Reading::Run() {
  while (pos_ <= Count()) {
    if (announce_) {
      lineFrom_ = at_ = pos_;
      ShowLine(0);
      announce_ = false;
      if (!Speak(std::to_string(pos_))) break;
      if (!TakeKeys()) break;
      if (announce_) continue;
    }
    ShowLine(pos_);
    const std::uint8_t cell = CellAt(pos_);
    if (cell == ' ' || cell == '<' || cell == '>' || cell == '|')
      console_.Sleep(BlankPauseMs);
    else if (!Speak(std::string(1, static_cast<char>(cell))))
      break;
    heard_ = at_ = pos_;
    if (!TakeKeys()) break;
    if (announce_) continue;
    if (pos_ == GroupEnd(pos_)) {
      ShowLine(0);
      console_.Write("\r\n");
      console_.Sleep(GroupPauseMs);
      announce_ = true;
      ++pos_;
      if (!TakeKeys()) break;
    } else {
      ++pos_;
    }
  }
  if (!announce_) {
    ShowLine(0);
    console_.Write("\r\n");
  }
  if (failed_) return {1, *failed_};
  console_.Write(heard_ > 0 ? "Last position heard: " + std::to_string(heard_) + "\r\n" : "No base heard.\r\n");
  return {};
}

}  // namespace

ReadEnd ReadAloud(std::string_view cells, const ReadOptions& options, pc::LineConsole& console) {
  core::SpeedText = options.SpeedText;
  core::VolumeText = options.VolumeText;
  return Reading(cells, options, console).Run();
}

}  // namespace readback
