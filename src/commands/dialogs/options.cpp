// An answer that is empty, not a number or out of range gives that option's
// default, never its previous value. Each answer is tested as it is read,
// which leaves the options as reading all four first would: no test looks
// at another answer. Valid texts are kept exactly as typed: the speech
// program receives them so. With everything spoken, each question is said
// as it is asked and the answer it took once it is taken, in the voice of
// the answers taken so far.
#include "commands/dialogs/options.h"

#include <string_view>

#include "commands/panel/basepanel.h"
#include "commands/panel/hearing.h"
#include "editor/editor.h"
#include "pc/numbers.h"
#include "screen/console.h"
#include "screen/windows.h"

namespace dialogs {

OptionDefaults Defaults;
bool AskAtStart = true;

namespace {

std::string Ask(const char* prompt, std::string_view question) {
  screen::WriteText(prompt);
  panel::SayWords(question);
  return screen::ReadLine(core::OptionTextCapacity);
}

// A number taken, said as its value.
void SayTaken(const std::string& text) { panel::SayWords(std::to_string(pc::TextToInt(text).Value)); }

bool InRange(const std::string& text, int low, int high) {
  std::int16_t value = pc::TextToInt(text).Value;
  return value >= low && value <= high;
}

// "Default Speed  =  25": the default right-aligned in three columns after a blank.
void WriteDefault(const char* label, const std::string& value) {
  screen::WriteText(label);
  screen::WriteText(" " + std::string(value.size() < 3 ? 3 - value.size() : 0, ' ') + value);
  screen::NewLine();
}

}  // namespace

void OptionDialog() {
  panel::OpenBaseWindow();
  WriteDefault("Default Speak  =", Defaults.Speak);
  WriteDefault("Default Window =", Defaults.Width);
  WriteDefault("Default Speed  =", Defaults.Speed);
  WriteDefault("Default Volume =", Defaults.Volume);
  core::SpeakText = Ask("Toggle  Speak  ==>  ", "toggle speak");
  if (core::SpeakText.empty()) core::SpeakText = Defaults.Speak;
  if (core::SpeakText != "Q") core::SpeakText = "Y";
  panel::SayWords("on");
  core::WidthText = Ask("Assign  Window ==>  ", "assign window");
  core::LineWidth = pc::TextToInt(core::WidthText).Value;
  if (core::LineWidth < 1 || core::LineWidth > 60) core::LineWidth = pc::TextToInt(Defaults.Width).Value;
  panel::SayWords(std::to_string(core::LineWidth));
  core::SpeedText = Ask("Assign  Speed  ==>  ", "assign speed");
  if (!InRange(core::SpeedText, 1, 255)) core::SpeedText = Defaults.Speed;
  SayTaken(core::SpeedText);
  core::VolumeText = Ask("Assign  Volume ==>  ", "assign volume");
  if (!InRange(core::VolumeText, 1, 100)) core::VolumeText = Defaults.Volume;
  SayTaken(core::VolumeText);
  panel::VoiceNotices();
  screen::CloseWindow();
}

void StartOptions() {
  // Speech and the voice the questions are said in, before any is answered.
  core::SpeakText = Defaults.Speak;
  core::SpeedText = Defaults.Speed;
  core::VolumeText = Defaults.Volume;
  if (AskAtStart) {
    OptionDialog();
    return;
  }
  core::WidthText = Defaults.Width;
  core::LineWidth = pc::TextToInt(Defaults.Width).Value;
  panel::VoiceNotices();
}

}  // namespace dialogs
