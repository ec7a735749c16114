// A difference is always heard from its position on: a key that moves the
// hearing to another difference starts that one at its position, so the ear
// knows where it is. Between the first's bases and the second's stands the
// pause of a blank, so the two are told apart. A side holding nothing is the
// number zero, a word no base is said as (a blank is the pause of a blank).
// Once speech has failed, the rest of the listing is shown unheard.
#include "commands/check/hear.h"

#include <string>

#include "commands/readback/listening.h"
#include "editor/editor.h"

namespace check {

namespace {

using readback::Action;

void AddSide(std::vector<HeardWord>& words, std::size_t offset, std::string_view cells, bool pauseBefore) {
  if (cells.empty()) {
    words.push_back({offset, 1, std::string(NothingSaid), true, pauseBefore});
    return;
  }
  for (char cell : cells) {
    const std::size_t shown = ShownCell(static_cast<std::uint8_t>(cell)).size();
    words.push_back({offset, shown, std::string(1, cell), false, pauseBefore});
    offset += shown;
    pauseBefore = false;
  }
}

class Hearing {
 public:
  Hearing(const std::vector<Difference>& differences, pc::LineConsole& console)
      : differences_(differences), listening_(console) {}

  readback::ReadEnd Run();

 private:
  // Acts on the keys typed so far; false when hearing is to stop.
  bool TakeKeys();
  bool Act(Action action);
  void MoveTo(std::size_t index);
  // Says the words of one difference; false when hearing ends.
  bool Say(const Difference& difference, const std::string& line);

  const std::vector<Difference>& differences_;
  readback::Listening listening_;
  std::size_t index_ = 0;  // the difference being heard
  bool moved_ = false;     // a key moved the hearing to index_
};

void Hearing::MoveTo(std::size_t index) {
  index_ = index;
  moved_ = true;
}

bool Hearing::Act(Action action) {
  switch (action) {
    case Action::None: return true;
    case Action::Stop: return false;
    case Action::Back: MoveTo(index_ == 0 ? 0 : index_ - 1); return true;
    case Action::Next: MoveTo(index_ + 1); return true;
    case Action::Pause: {
      const Action next = listening_.Paused();
      return next == Action::None || Act(next);
    }
  }
  return true;
}

bool Hearing::TakeKeys() {
  while (std::optional<Action> action = listening_.TakeAction())
    if (!Act(*action)) return false;
  return true;
}

bool Hearing::Say(const Difference& difference, const std::string& line) {
  for (const HeardWord& word : HeardWords(difference)) {
    if (!SayWord(listening_, line, word) || !TakeKeys()) return false;
    if (moved_) return true;
  }
  return true;
}

readback::ReadEnd Hearing::Run() {
  pc::LineConsole& console = listening_.Console();
  console.Write(std::string(HeaderLine) + "\r\n");
  while (index_ < differences_.size()) {
    const Difference& difference = differences_[index_];
    const std::string line = DifferenceLine(difference);
    moved_ = false;
    const bool going = Say(difference, line);
    listening_.ShowLine(line);
    console.Write("\r\n");
    if (!going) break;
    if (moved_) continue;
    console.Sleep(readback::GroupPauseMs);
    if (!TakeKeys()) break;
    if (!moved_) ++index_;
  }
  readback::ReadEnd end;
  if (listening_.CannotSpeak()) {
    end = {1, listening_.FailureText("the difference at " + std::to_string(differences_[index_].FirstPos))};
    for (std::size_t k = index_ + 1; k < differences_.size(); ++k) {
      listening_.ShowLine(DifferenceLine(differences_[k]));
      console.Write("\r\n");
    }
  }
  console.Write(SummaryLine(differences_) + "\r\n");
  return end;
}

}  // namespace

std::vector<HeardWord> HeardWords(const Difference& difference) {
  const std::string position = std::to_string(difference.FirstPos);
  std::vector<HeardWord> words{{0, position.size(), position, true}};
  const std::size_t firstAt = position.size() + 1 + std::to_string(difference.SecondPos).size() + 1;
  AddSide(words, firstAt, difference.First, false);
  AddSide(words, firstAt + ShownCells(difference.First).size() + 1, difference.Second, true);
  return words;
}

bool SayWord(readback::Listening& listening, const std::string& line, const HeardWord& word) {
  if (word.PauseBefore) listening.Console().Sleep(readback::BlankPauseMs);
  listening.ShowLine(line, word.Offset, word.Count);
  return word.Number ? listening.Speak(word.Said) : listening.SpeakCell(static_cast<std::uint8_t>(word.Said.front()));
}

readback::ReadEnd HearDifferences(const std::vector<Difference>& differences, const readback::ReadOptions& voice,
                                  pc::LineConsole& console) {
  core::SpeedText = voice.SpeedText;
  core::VolumeText = voice.VolumeText;
  return Hearing(differences, console).Run();
}

}  // namespace check
