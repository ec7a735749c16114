// Each difference is heard from its position on, as --compare --aloud says
// it, and asked for afresh when Left comes back to it, the answer given
// before standing at the prompt to be kept with Enter or erased. Once the
// speech program has failed, nothing more is said: the lines and the
// prompts go on unheard, and why is told at the end.
#include "commands/check/resolve.h"

#include <cstdint>

#include "commands/check/compare.h"
#include "commands/check/hear.h"
#include "commands/readback/listening.h"
#include "editor/editor.h"
#include "pc/pckeys.h"

namespace check {

namespace {

using readback::Action;

constexpr std::uint8_t KeyEnter = 13;
constexpr std::uint8_t KeyBackspace = 8;

// A cell an answer may hold: a letter (but q, which stops), or - * . as
// sequences write gaps and ends.
bool AnswerCell(std::uint8_t c) {
  if (c == 'q' || c == 'Q') return false;
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '*' || c == '.';
}

// What asking for one difference came to; Prompt: the hearing is over, the prompt follows.
enum class Step { Prompt, Answered, Back, Stop };

class Resolving {
 public:
  Resolving(const std::vector<Difference>& differences, pc::LineConsole& console)
      : differences_(differences), listening_(console), answers_(differences.size()) {}

  Settling Run();

 private:
  Step Ask(std::size_t index);
  // Hears the difference to its end, or to a key that asks for more: Prompt
  // when the prompt is to follow.
  Step Hear(const Difference& difference, const std::string& line);
  // Acts on the keys typed while hearing: nothing while hearing goes on.
  std::optional<Step> TakeKeys();
  Step Prompt(std::string& answer);
  void SpeakBack(const Difference& difference, const std::string& answer);
  // Says a word unless speech has failed; notes where it first fails.
  void Say(bool said, const Difference& difference);

  const std::vector<Difference>& differences_;
  readback::Listening listening_;
  std::vector<std::string> answers_;
  std::optional<pc::PcKey> typed_;  // a base or Enter typed while hearing, for the prompt
  std::string speechWhy_;
};

void Resolving::Say(bool said, const Difference& difference) {
  if (!said && speechWhy_.empty())
    speechWhy_ = listening_.FailureText("the difference at " + std::to_string(difference.FirstPos));
}

std::optional<Step> Resolving::TakeKeys() {
  while (std::optional<pc::PcKey> key = listening_.Console().TakeKey()) {
    Action action = readback::ActionOf(*key);
    if (action == Action::Pause) action = listening_.Paused();
    switch (action) {
      case Action::Back: return Step::Back;
      case Action::Stop: return Step::Stop;
      case Action::Next: return Step::Prompt;
      case Action::Pause:
      case Action::None: break;
    }
    if (key->Char == KeyEnter || (key->Char != 0 && AnswerCell(key->Char))) {
      typed_ = *key;
      return Step::Prompt;
    }
  }
  return std::nullopt;
}

Step Resolving::Hear(const Difference& difference, const std::string& line) {
  for (const HeardWord& word : HeardWords(difference)) {
    if (listening_.CannotSpeak()) break;
    Say(SayWord(listening_, line, word), difference);
    if (const std::optional<Step> step = TakeKeys()) return *step;
  }
  return Step::Prompt;
}

Step Resolving::Prompt(std::string& answer) {
  pc::LineConsole& console = listening_.Console();
  std::string cells = answer;
  console.Write(SourcePrompt);
  console.WriteCells(cells);
  for (;;) {
    const pc::PcKey key = typed_ ? *typed_ : console.ReadKey();
    typed_.reset();
    if (key.Char == 0) {
      if (key.Scan != pc::scan::Left) continue;
      console.Write("\r\n");
      return Step::Back;
    }
    if (key.Char == KeyEnter) {
      console.Write("\r\n");
      answer = cells;
      return Step::Answered;
    }
    if (readback::ActionOf(key) == Action::Stop) {
      console.Write("\r\n");
      return Step::Stop;
    }
    if (key.Char == KeyBackspace && !cells.empty()) {
      cells.pop_back();
      console.Write("\b \b");
    } else if (AnswerCell(key.Char) && cells.size() < MaxAnswer) {
      cells += static_cast<char>(key.Char);
      console.WriteCells(cells.substr(cells.size() - 1));
    }
  }
}

void Resolving::SpeakBack(const Difference& difference, const std::string& answer) {
  if (answer.empty()) {
    if (!listening_.CannotSpeak()) Say(listening_.Speak(NothingSaid), difference);
    return;
  }
  for (char cell : answer) {
    if (listening_.CannotSpeak()) return;
    Say(listening_.SpeakCell(static_cast<std::uint8_t>(cell)), difference);
  }
}

Step Resolving::Ask(std::size_t index) {
  const Difference& difference = differences_[index];
  const std::string line = DifferenceLine(difference);
  const Step heard = Hear(difference, line);
  listening_.ShowLine(line);
  listening_.Console().Write("\r\n");
  if (heard != Step::Prompt) return heard;
  const Step step = Prompt(answers_[index]);
  if (step == Step::Answered) SpeakBack(difference, answers_[index]);
  return step;
}

Settling Resolving::Run() {
  listening_.Console().Write(std::string(HeaderLine) + "\r\n");
  for (std::size_t index = 0; index < differences_.size();) {
    const Step step = Ask(index);
    if (step == Step::Stop) return {std::nullopt, speechWhy_};
    if (step == Step::Back) index = index == 0 ? 0 : index - 1;
    else ++index;
  }
  return {answers_, speechWhy_};
}

}  // namespace

Settling SettleDifferences(const std::vector<Difference>& differences, const readback::ReadOptions& voice,
                           pc::LineConsole& console) {
  core::SpeedText = voice.SpeedText;
  core::VolumeText = voice.VolumeText;
  return Resolving(differences, console).Run();
}

std::string SettledCells(std::string_view first, const std::vector<Difference>& differences,
                         const std::vector<std::string>& answers) {
  std::string cells;
  std::size_t at = 0;
  for (std::size_t k = 0; k < differences.size(); ++k) {
    const auto from = static_cast<std::size_t>(differences[k].FirstPos - 1);
    cells += first.substr(at, from - at);
    cells += answers[k];
    at = from + differences[k].First.size();
  }
  cells += first.substr(at);
  return cells;
}

std::string SettledLine(const std::vector<Difference>& differences, const std::vector<std::string>& answers,
                        std::string_view resultName) {
  std::vector<std::string> neither;
  for (std::size_t k = 0; k < differences.size(); ++k) {
    const std::string answer = Folded(answers[k]);
    if (answer != Folded(differences[k].First) && answer != Folded(differences[k].Second))
      neither.push_back(std::to_string(differences[k].FirstPos));
  }
  std::string line = "settled " + std::to_string(differences.size()) +
                     (differences.size() == 1 ? " difference" : " differences") + " into " + std::string(resultName);
  if (!neither.empty()) line += "; the source held neither typing at " + NamedList(neither);
  return line;
}

}  // namespace check
