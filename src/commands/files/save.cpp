// The save command. Save-and-quit sets QuitFlag before anything else, so an
// empty name is the way out without a named file (the bases not saved are
// kept all the same); a failed save clears it again, so nothing typed is
// lost and the user can try another name.
#include "commands/files/save.h"

#include "commands/files/forms.h"
#include "commands/files/unsaved.h"
#include "commands/panel/basepanel.h"
#include "editor/editor.h"
#include "platform/atomicfile.h"
#include "screen/console.h"
#include "screen/windows.h"

namespace files {

std::string FileName;

namespace {

constexpr std::size_t FileNameCapacity = 255;
constexpr std::size_t BaseInteriorWidth = 24;

platform::WriteOutcome WriteSequence() {
  std::string bytes = core::FormText == "1"
                          ? SelfForm(core::SeqBuffer, core::EndPos, core::LineWidth, FileName)
                          : PureForm(core::SeqBuffer, core::EndPos, core::LineWidth);
  return platform::WriteWholeFile(FileName, bytes, platform::WriteMode::Replace);
}

// One line of the Base window; a line that fills the width has already
// wrapped to the next row by itself.
void WriteLine(std::string_view text) {
  text = text.substr(0, BaseInteriorWidth);
  screen::WriteText(text);
  if (text.size() < BaseInteriorWidth) screen::NewLine();
}

// Any key closes the message: an extended key is taken whole, so its scan
// code cannot reach the command loop as a base.
void AwaitKey() {
  if (screen::ReadKeyCode() == 0) screen::ReadKeyCode();
}

}  // namespace

void SaveSequence(std::int16_t quit) {
  if (quit == 1) core::QuitFlag = true;
  panel::OpenBaseWindow();
  screen::WriteText("Input FileName ====>   ");
  screen::NewLine();
  FileName = screen::ReadLine(FileNameCapacity);
  // An empty name at save-and-quit keeps the bases not saved; only a failure
  // to keep them anywhere is shown, as a failed save is.
  platform::WriteOutcome outcome;
  if (!FileName.empty())
    outcome = WriteSequence();
  else if (core::QuitFlag)
    outcome = KeepBeforeQuit();
  if (!FileName.empty() || !outcome.Ok()) {
    // A device may be the terminal itself, the file's text now over the screen.
    if (outcome.Device) screen::RepaintAll();
    screen::NewLine();
    if (outcome.Ok()) {
      core::Unsaved = false;
      WriteLine("Save Done ...");
    } else {
      WriteLine("Save Failed ...");
      WriteLine(outcome.Reason());
      core::QuitFlag = false;
    }
    WriteLine("Press Key ...");
    screen::NewLine();
    AwaitKey();
  }
  screen::CloseWindow();
}

}  // namespace files
