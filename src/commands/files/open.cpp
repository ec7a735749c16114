// Opening a file: read through the platform, and its cells entered.
#include "commands/files/open.h"

#include <cerrno>
#include <cstdint>
#include <new>
#include <optional>

#include "commands/core/cursor.h"
#include "commands/files/forms.h"
#include "commands/files/save.h"
#include "editor/editor.h"
#include "platform/fileio.h"
#include "platform/filenames.h"
#include "screen/console.h"

namespace files {

namespace {

constexpr std::uint8_t Blank = ' ';

}  // namespace

// Reading takes bounded memory, but the machine may still have less: then
// the file is refused as it is for any other reason.
Loaded LoadSequence(const std::string& name) {
  Loaded loaded;
  try {
    SequenceReader reader;
    int error = platform::ReadFileInPieces(name, [&reader](std::string_view piece) { return reader.Feed(piece); });
    if (error == ENOENT) loaded.New = true;
    else if (error != 0) loaded.Error = platform::ReadFailure(error);
    else loaded = reader.Finish();
  } catch (const std::bad_alloc&) {
    loaded = Loaded{};
    loaded.Error = "out of memory";
  }
  return loaded;
}

// Every renumbering draws the whole gutter over the one before, so only the
// last is ever seen: it is drawn once, for the last cell that ends a line.
void EnterCells(std::string_view cells) {
  std::int16_t lineEnd = 0;
  for (char ch : cells) {
    if (!core::InBuffer(core::CurPos)) break;
    const auto c = static_cast<std::uint8_t>(ch);
    core::SeqBuffer[static_cast<std::size_t>(core::CurPos - 1)] = c;
    if (core::CurPos % core::LineWidth == 0) lineEnd = core::CurPos;
    screen::WriteChar(c);
    core::CurPos = static_cast<std::int16_t>(core::CurPos + 1);
    if (static_cast<std::int32_t>(core::CurPos) > core::EndPos) core::EndPos = core::CurPos;
  }
  if (lineEnd != 0) core::NumberGutter(lineEnd);
}

void OpenInEditor(const OpenedFile& file) {
  EnterCells(file.Cells);
  // The keyboard line holds the name as it is typed, and only a name it can
  // hold whole; any other is never offered, cut down or changed.
  const std::optional<std::string> shown = platform::TypedNameOfPath(file.Name);
  bool typeable = shown && shown->size() <= screen::KeyboardLine;
  for (char c : shown.value_or("")) typeable = typeable && static_cast<std::uint8_t>(c) >= Blank;
  OwnName = typeable ? *shown : std::string();
  screen::SetPreviousLine(OwnName);
  core::Unsaved = false;
  SaveInForm(file.Form);
}

}  // namespace files
