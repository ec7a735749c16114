// The reading runs on a position: the cell being read. A key moves it, and
// moving it to another place always announces the place first, so the ear
// knows where it is; reading on from one group into the next announces the
// next group's start.
#include "commands/readback/readback.h"

#include <algorithm>
#include <optional>

#include "commands/files/forms.h"
#include "commands/readback/listening.h"
#include "editor/editor.h"

namespace readback {

namespace {

// One run of reading: the console, the cells, and where reading stands.
class Reading {
 public:
  Reading(std::string_view cells, const ReadOptions& options, pc::LineConsole& console)
      : cells_(cells), options_(options), console_(console), listening_(console), pos_(options.From),
        at_(options.From) {}

  ReadEnd Run();

 private:
  std::int32_t Count() const { return static_cast<std::int32_t>(cells_.size()); }
  std::int32_t GroupStart(std::int32_t pos) const { return (pos - 1) / options_.Group * options_.Group + 1; }
  std::int32_t GroupEnd(std::int32_t pos) const { return std::min(GroupStart(pos) + options_.Group - 1, Count()); }
  std::uint8_t CellAt(std::int32_t pos) const { return static_cast<std::uint8_t>(cells_[static_cast<std::size_t>(pos - 1)]); }

  void ShowLine(std::int32_t marked, std::int32_t count = 1);
  // How many cells from pos on are heard as one: its run, or it alone.
  std::int32_t HeardFrom(std::int32_t pos) const {
    const std::string_view group = cells_.substr(0, static_cast<std::size_t>(GroupEnd(pos)));
    return static_cast<std::int32_t>(HeardAsOne(group, static_cast<std::size_t>(pos - 1), options_.Runs));
  }
  // Acts on the keys typed so far; false when reading is to stop.
  bool TakeKeys();
  bool Act(Action action);
  void MoveTo(std::int32_t pos);

  std::string_view cells_;
  const ReadOptions& options_;
  pc::LineConsole& console_;
  Listening listening_;
  std::int32_t pos_;            // the cell read next
  std::int32_t at_;             // where reading stands for the keys: the cell just read, or moved to
  std::int32_t lineFrom_ = 0;   // the first cell of the line on show
  bool announce_ = true;        // the position is to be spoken before the cell
  std::int32_t heard_ = 0;      // the last cell read, 0 before the first
};

// The line of the group from where reading entered it, labelled with that
// position, written over itself with the cells being read marked.
void Reading::ShowLine(std::int32_t marked, std::int32_t count) {
  std::string text = files::LineLabel(lineFrom_);
  const std::size_t label = text.size();
  text.append(cells_.substr(static_cast<std::size_t>(lineFrom_ - 1),
                            static_cast<std::size_t>(GroupEnd(lineFrom_) - lineFrom_ + 1)));
  if (marked == 0)
    listening_.ShowLine(text);
  else
    listening_.ShowLine(text, label + static_cast<std::size_t>(marked - lineFrom_), static_cast<std::size_t>(count));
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
    case Action::Pause: {
      const Action next = listening_.Paused();
      return next == Action::None || Act(next);
    }
  }
  return true;
}

bool Reading::TakeKeys() {
  while (std::optional<Action> action = listening_.TakeAction())
    if (!Act(*action)) return false;
  return true;
}

ReadEnd Reading::Run() {
  while (pos_ <= Count()) {
    if (announce_) {
      lineFrom_ = at_ = pos_;
      ShowLine(0);
      announce_ = false;
      if (!listening_.Speak(std::to_string(pos_))) break;
      if (!TakeKeys()) break;
      if (announce_) continue;
    }
    // A run within the group is heard as its base and its count.
    const std::int32_t run = HeardFrom(pos_);
    ShowLine(pos_, run);
    if (!listening_.SpeakRun(CellAt(pos_), static_cast<std::size_t>(run))) break;
    pos_ += run - 1;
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
  if (listening_.CannotSpeak()) return {1, listening_.FailureText("base " + std::to_string(pos_))};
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
