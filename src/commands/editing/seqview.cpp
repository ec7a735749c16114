// The rows are written straight into the cells of the Sequence window (they
// never wrap or scroll the console), so a frame shows exactly the lines in
// view. The gutter is drawn as typing draws it, a window pushed over the
// standing one and dropped, but each number on the row of its line, and only
// when what it shows has changed.
#include "commands/editing/seqview.h"

#include <algorithm>
#include <string>

#include "commands/core/cursor.h"
#include "editor/editor.h"
#include "screen/console.h"
#include "screen/windows.h"

namespace editing {

namespace {

constexpr std::uint8_t SequenceAttr = 3;  // cyan on black, as typed bases are echoed
constexpr std::uint8_t GutterAttr = 7;
constexpr std::int32_t GutterRows = 21;

std::int32_t TopLine = 1;
std::int16_t TopWidth = 0;  // the LineWidth that TopLine counts by

// What the gutter shows: the line on the Sequence window's first row, the
// width, and how many lines are numbered (none: all zero).
struct GutterShown {
  std::int32_t Top = 0;
  std::int16_t Width = 0;
  std::int32_t Lines = 0;
  friend bool operator==(const GutterShown&, const GutterShown&) = default;
};
GutterShown Gutter;

std::uint8_t U8(std::int32_t v) { return static_cast<std::uint8_t>(v); }
std::int32_t ViewColumns() { return screen::ViewMax.Col - screen::ViewMin.Col + 1; }
std::int32_t LineOf(std::int32_t pos) { return (pos - 1) / core::LineWidth + 1; }

// A width changed through the options keeps the first cell shown on top.
void KeepTopCell() {
  if (TopWidth == core::LineWidth) return;
  if (TopWidth > 0) TopLine = (TopLine - 1) * TopWidth / core::LineWidth + 1;
  TopWidth = core::LineWidth;
}

std::uint8_t ShownCell(std::int32_t pos) {
  return pos <= core::EndPos && core::InBuffer(pos) ? core::SeqBuffer[static_cast<std::size_t>(pos - 1)] : ' ';
}

void DrawRows() {
  const std::int32_t columns = ViewColumns();
  for (std::int32_t row = 1; row <= ViewLines(); ++row) {
    const std::int32_t first = (TopLine + row - 2) * core::LineWidth + 1;
    std::string text(static_cast<std::size_t>(columns), ' ');
    for (std::int32_t col = 1; col <= std::min<std::int32_t>(columns, core::LineWidth); ++col)
      text[static_cast<std::size_t>(col - 1)] = static_cast<char>(ShownCell(first + col - 1));
    screen::PutText(1, U8(row), text, SequenceAttr);
  }
}

// The lines typing numbers: every one up to the line of EndPos, once the
// first line is full.
std::int32_t NumberedLines() {
  const std::int32_t full = (core::EndPos - 1) / core::LineWidth;
  return full == 0 ? 0 : full + 1;
}

// Gutter row r stands beside the Sequence window's row r - 1.
void DrawGutter() {
  GutterShown now{TopLine, core::LineWidth, NumberedLines()};
  if (now.Lines == 0) now = {};
  if (now == Gutter) return;
  Gutter = now;
  core::OpenGutterWindow();
  for (std::int32_t row = 1; row <= GutterRows; ++row) {
    const std::int32_t line = TopLine + row - 2;
    if (line >= 1 && line <= now.Lines)
      screen::PutText(1, U8(row), std::to_string((line - 1) * core::LineWidth + 1), GutterAttr);
  }
  screen::DropWindow();
}

}  // namespace

std::int32_t ViewLines() { return screen::ViewMax.Row - screen::ViewMin.Row + 1; }

void StartView() {
  TopLine = 1;
  TopWidth = core::LineWidth;
  Gutter = {};
}

void ShowSequence(std::int32_t pos) {
  KeepTopCell();
  const std::int32_t line = LineOf(pos);
  TopLine = std::clamp(TopLine, line - ViewLines() + 1, line);
  DrawGutter();
  DrawRows();
  const std::int32_t col = std::min((pos - 1) % core::LineWidth + 1, ViewColumns());
  screen::MoveCursor(U8(col), U8(line - TopLine + 1));
}

void ScrollView(std::int32_t lines) {
  KeepTopCell();
  const std::int32_t last = std::max<std::int32_t>(1, LineOf(core::EndPos) - ViewLines() + 1);
  TopLine = std::clamp(TopLine + lines, 1, last);
}

void ShowUnderTopWindow() { screen::DrawUnderTopWindow(DrawRows); }

}  // namespace editing
