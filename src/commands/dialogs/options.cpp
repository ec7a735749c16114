// All four answers are read before any is tested, and an answer that is
// empty, not a number or out of range gives that option's default, never its
// previous value. Valid texts are kept exactly as typed: the speech program
// receives them so.
#include "commands/dialogs/options.h"

#include "commands/panel/basepanel.h"
#include "editor/editor.h"
#include "pc/numbers.h"
#include "screen/console.h"
#include "screen/windows.h"

namespace dialogs {

namespace {

std::string Ask(const char* prompt) {
  screen::WriteText(prompt);
  return screen::ReadLine(core::OptionTextCapacity);
}

bool InRange(const std::string& text, int low, int high) {
  std::int16_t value = pc::TextToInt(text).Value;
  return value >= low && value <= high;
}

}  // namespace

void OptionDialog() {
  panel::OpenBaseWindow();
  for (const char* line : {"Default Speak  =   Y", "Default Window =   4", "Default Speed  =  25",
                           "Default Volume = 100"}) {
    screen::WriteText(line);
    screen::NewLine();
  }
  core::SpeakText = Ask("Toggle  Speak  ==>  ");
  core::WidthText = Ask("Assign  Window ==>  ");
  core::SpeedText = Ask("Assign  Speed  ==>  ");
  core::VolumeText = Ask("Assign  Volume ==>  ");
  core::LineWidth = pc::TextToInt(core::WidthText).Value;
  if (core::SpeakText != "Q") core::SpeakText = "Y";
  if (core::LineWidth < 1 || core::LineWidth > 60) core::LineWidth = 4;
  if (!InRange(core::SpeedText, 1, 255)) core::SpeedText = "25";
  if (!InRange(core::VolumeText, 1, 100)) core::VolumeText = "100";
  screen::CloseWindow();
}

}  // namespace dialogs
