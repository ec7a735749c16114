#include "commands/core/cursor.h"

#include <cstdint>

#include "editor/editor.h"
#include "screen/console.h"
#include "screen/windows.h"

namespace core {

namespace {

std::uint8_t U8(int v) { return static_cast<std::uint8_t>(v); }

// The Sequence window has 19 rows; a move to row 20 falls outside it and is ignored.
constexpr int DownLimit = 20;
constexpr int GutterRows = 21;

}  // namespace

void MoveUp() {
  CurPos = static_cast<std::int16_t>(CurPos - LineWidth);
  if (screen::CursorRow() > 1) screen::MoveCursor(screen::CursorCol(), U8(screen::CursorRow() - 1));
}

void MoveDown() {
  CurPos = static_cast<std::int16_t>(CurPos + LineWidth);
  if (screen::CursorRow() < DownLimit)
    screen::MoveCursor(screen::CursorCol(), U8(screen::CursorRow() + 1));
}

void MoveLeft() {
  CurPos = static_cast<std::int16_t>(CurPos - 1);
  if (screen::CursorCol() > 1)
    screen::MoveCursor(U8(screen::CursorCol() - 1), screen::CursorRow());
  else
    screen::MoveCursor(U8(LineWidth), U8(screen::CursorRow() - 1));
}

// The wrap threshold is LineWidth + 4: it is reached only after the width was
// lowered by four or more below the width the window was opened with.
void MoveRight() {
  CurPos = static_cast<std::int16_t>(CurPos + 1);
  if (static_cast<std::int16_t>(LineWidth + 4) <= static_cast<std::int16_t>(screen::CursorCol()))
    screen::MoveCursor(1, U8(screen::CursorRow() + 1));
  else
    screen::MoveCursor(U8(screen::CursorCol() + 1), screen::CursorRow());
}

void OpenGutterWindow() {
  screen::OpenWindow(1, 2, 7, 24, "#", 112, 7);
  screen::CurAttr = 7;
  screen::ClearView();
}

// A fresh gutter is pushed over the standing one, numbered, and dropped so
// that the numbers stay on screen while the Sequence window is active again.
//
// Every number ends its line, so once more lines are written than the gutter
// has rows, all before them have scrolled away and the cursor waits on the
// bottom row. A long list therefore starts there with its last numbers: the
// picture is the same, and a redraw near the end of the buffer costs no more
// than one at its start.
void RedrawGutter() {
  if (CurPos % LineWidth == 0) NumberGutter(CurPos);
}

void NumberGutter(std::int16_t lineEnd) {
  OpenGutterWindow();
  int n = lineEnd / LineWidth + 1;
  int first = 1;
  if (n > 2 * GutterRows) {
    first = n - GutterRows + 1;
    screen::MoveCursor(1, GutterRows);
  } else {
    screen::NewLine();
  }
  for (int i = first; i <= n; ++i) {
    screen::WriteNumber(static_cast<std::int16_t>(1 + (i - 1) * LineWidth));
    screen::NewLine();
  }
  screen::DropWindow();
}

}  // namespace core
