// The save command. Save-and-quit sets QuitFlag before anything else, so an
// empty name is the way out without a named file (the bases not saved are
// kept all the same); a failed save clears it again, so nothing typed is
// lost and the user can try another name.
#include "commands/files/save.h"

#include <optional>

#include "commands/files/formats.h"
#include "commands/files/unsaved.h"
#include "commands/panel/basepanel.h"
#include "editor/editor.h"
#include "platform/atomicfile.h"
#include "platform/filenames.h"
#include "screen/console.h"
#include "screen/windows.h"

namespace files {

std::string FileName;
std::string OwnName;

namespace {

constexpr std::size_t FileNameCapacity = 255;
constexpr std::size_t BaseInteriorWidth = 24;
constexpr std::string_view NameOutsideLocale = "Name not in the locale's character set";

// What became of a save: written, or why not (the form's reason or the system's).
struct Saved {
  std::string Reason;
  bool Device = false;
};

// The header keeps the name as typed; the file system gets it in the
// locale's encoding, and a name the locale cannot write fails as a save does.
Saved WriteSequence() {
  const std::optional<std::string> path = platform::PathOfTypedName(FileName);
  if (!path) return {std::string(NameOutsideLocale)};
  const Written written = SaveBytes(FileName);
  if (!written.Ok()) return {written.Error};
  const platform::WriteOutcome outcome = platform::WriteWholeFile(*path, written.Bytes, platform::WriteMode::Replace);
  return {outcome.Ok() ? std::string() : outcome.Reason(), outcome.Device};
}

// One line of the Base window; a line that fills the width has already
// wrapped to the next row by itself.
void WriteLine(std::string_view text) {
  text = text.substr(0, BaseInteriorWidth);
  screen::WriteText(text);
  if (text.size() < BaseInteriorWidth) screen::NewLine();
}

// A reason too long for one line goes on at its last blank that fits (or
// where the line is full) on a second, which is all the window has for it.
void WriteReason(std::string_view reason) {
  if (reason.size() > BaseInteriorWidth) {
    std::size_t end = reason.rfind(' ', BaseInteriorWidth);
    if (end == std::string_view::npos || end == 0) end = BaseInteriorWidth;
    WriteLine(reason.substr(0, end));
    reason.remove_prefix(end);
    if (reason.starts_with(' ')) reason.remove_prefix(1);
  }
  WriteLine(reason);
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
  FileName = screen::ReadLine(FileNameCapacity, core::EditingKeys ? OwnName : std::string());
  // An empty name at save-and-quit keeps the bases not saved; only a failure
  // to keep them anywhere is shown, as a failed save is.
  Saved outcome;
  if (!FileName.empty()) {
    outcome = WriteSequence();
  } else if (core::QuitFlag) {
    const platform::WriteOutcome kept = KeepBeforeQuit();
    outcome = {kept.Ok() ? std::string() : kept.Reason(), kept.Device};
  }
  if (!FileName.empty() || !outcome.Reason.empty()) {
    // A device may be the terminal itself, the file's text now over the screen.
    if (outcome.Device) screen::RepaintAll();
    screen::NewLine();
    if (outcome.Reason.empty()) {
      core::Unsaved = false;
      if (!FileName.empty()) OwnName = FileName;
      WriteLine("Save Done ...");
    } else {
      WriteLine("Save Failed ...");
      WriteReason(outcome.Reason);
      core::QuitFlag = false;
    }
    WriteLine("Press Key ...");
    screen::NewLine();
    AwaitKey();
  }
  screen::CloseWindow();
}

}  // namespace files
