// All four answers are read before any is tested, and an answer that is
// empty, not a number or out of range gives that option's default, never its
// previous value. Valid texts are kept exactly as typed: the speech program
// receives them so.
#include "commands/dialogs/options.h"

#include "commands/panel/basepanel.h"
#include "editor/convert.h"
#include "editor/editor.h"
#include "screen/console.h"
#include "screen/windows.h"

namespace dialogs {

OptionDefaults Defaults;
bool AskAtStart = true;

namespace {

std::string Ask(const char* prompt) {
  screen::WriteText(prompt);
  return screen::ReadLine(core::OptionTextCapacity);
}

bool InRange(const std::string& text, int low, int high) {
  std::int16_t value = core::TextToInt(text).Value;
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
  core::SpeakText = Ask("Toggle  Speak  ==>  ");
  core::WidthText = Ask("Assign  Window ==>  ");
  core::SpeedText = Ask("Assign  Speed  ==>  ");
  core::VolumeText = Ask("Assign  Volume ==>  ");
  core::LineWidth = core::TextToInt(core::WidthText).Value;
  if (core::SpeakText.empty()) core::SpeakText = Defaults.Speak;
  if (core::SpeakText != "Q") core::SpeakText = "Y";
  if (core::LineWidth < 1 || core::LineWidth > 60) core::LineWidth = core::TextToInt(Defaults.Width).Value;
  if (!InRange(core::SpeedText, 1, 255)) core::SpeedText = Defaults.Speed;
  if (!InRange(core::VolumeText, 1, 100)) core::VolumeText = Defaults.Volume;
  screen::CloseWindow();
}

void StartOptions() {
  if (AskAtStart) {
    OptionDialog();
    return;
  }
  core::SpeakText = Defaults.Speak;
  core::WidthText = Defaults.Width;
  core::LineWidth = core::TextToInt(Defaults.Width).Value;
  core::SpeedText = Defaults.Speed;
  core::VolumeText = Defaults.Volume;
}

}  // namespace dialogs
