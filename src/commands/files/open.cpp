// Opening a file: read through the platform, and its cells entered.
#include "commands/files/open.h"

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "commands/core/cursor.h"
#include "commands/files/forms.h"
#include "editor/editor.h"
#include "platform/fileio.h"
#include "screen/console.h"

namespace files {

namespace {

constexpr std::uint8_t Blank = ' ';

}  // namespace

Loaded LoadSequence(const std::string& name) {
  SequenceReader reader;
  int error = platform::ReadFileInPieces(name, [&reader](std::string_view piece) { return reader.Feed(piece); });
  Loaded loaded;
  if (error == ENOENT) loaded.New = true;
  else if (error == ETIME) loaded.Error = "no data for " + std::to_string(platform::NoDataSeconds) + " seconds";
  else if (error != 0) loaded.Error = std::generic_category().message(error);
  else loaded = reader.Finish();
  return loaded;
}

void EnterCells(std::string_view cells) {
  for (char ch : cells) {
    if (!core::InBuffer(core::CurPos)) return;
    const auto c = static_cast<std::uint8_t>(ch);
    core::SeqBuffer[static_cast<std::size_t>(core::CurPos - 1)] = c;
    core::RedrawGutter();
    screen::WriteChar(c);
    core::CurPos = static_cast<std::int16_t>(core::CurPos + 1);
    if (static_cast<std::int32_t>(core::CurPos) > core::EndPos) core::EndPos = core::CurPos;
  }
}

void OpenInEditor(const OpenedFile& file) {
  EnterCells(file.Cells);
  // The keyboard line holds only what can be typed.
  bool typeable = true;
  for (char c : file.Name) typeable = typeable && static_cast<std::uint8_t>(c) >= Blank;
  if (typeable) screen::SetPreviousLine(file.Name);
  core::Unsaved = false;
  SaveInForm(file.Form);
}

}  // namespace files
