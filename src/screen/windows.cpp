// The window stack and the direct cell operations it is built on. Viewport
// arithmetic is on bytes, as the screen coordinates are bytes.
#include "screen/windows.h"

#include <new>

#include "pc/runerror.h"

namespace screen {

// Keeps framed windows as a linked stack in which each record owns the one beneath it, and draws
// them straight into the shared screen cells. The viewport ties the steps together: while a window
// is on top it is expected to be that window's interior, and UnframeView widens it by one cell on
// each side to reach the frame again. Opening saves the console state, then the cells of the new
// rectangle, then draws the frame; closing undoes this in reverse and redraws the frame of the
// window that comes back on top.
std::unique_ptr<WindowRec> TopWindow;
std::int32_t WindowCount = 0;

namespace {

std::uint8_t U8(int v) { return static_cast<std::uint8_t>(v); }

std::uint8_t ViewCols() { return U8(ViewMax.Col - ViewMin.Col + 1); }
std::uint8_t ViewRows() { return U8(ViewMax.Row - ViewMin.Row + 1); }

// Writes count cells from a viewport position rightwards, cut at the
// viewport's right edge; nothing wraps.
template <typename CellOf>
void PutCells(std::uint8_t col, std::uint8_t row, std::size_t count, CellOf cellOf) {
  std::uint8_t x = U8(ViewMin.Col + col - 1);
  std::uint8_t y = U8(ViewMin.Row + row - 1);
  // Column or row 0 is refused because it would land one cell before the viewport's first.
  if (col == 0 || x > ViewMax.Col || row == 0 || y > ViewMax.Row || count == 0) return;
  // With x at 75 and the right edge at 78 there is room for 4 cells.
  std::size_t room = static_cast<std::size_t>(ViewMax.Col - x + 1);
  if (count > room) count = room;
  for (std::size_t i = 0; i < count; ++i) CellAt(x + static_cast<int>(i), y) = cellOf(i);
}

// Removes the top window; the cells under it are put back unless dropping.
void PopWindow(bool restoreCells) {
  if (!TopWindow) return;
  // The saved cells cover the frame too, so the viewport must be the whole rectangle before they
  // go back.
  UnframeView();
  if (restoreCells) RestoreViewCells(TopWindow->Cells);
  RestoreScreenState(TopWindow->State);
  TopWindow = std::move(TopWindow->Next);
  // The viewport just restored is the interior of the window now on top, which is what the redraw
  // needs.
  SetWindowActive(true);
  --WindowCount;
}

}  // namespace

void SaveScreenState(ScreenState& state) {
  state = {ViewMin, ViewMax, CursorCol(), CursorRow(), CurAttr};
}

void RestoreScreenState(const ScreenState& state) {
  ViewMin = state.ViewMin;
  ViewMax = state.ViewMax;
  // The cursor position is relative to the viewport, so both corners must be set first.
  MoveCursor(state.Col, state.Row);
  CurAttr = state.Attr;
}

void PutText(std::uint8_t col, std::uint8_t row, std::string_view text, std::uint8_t attr) {
  PutCells(col, row, text.size(), [&](std::size_t i) {
    return pc::Cell{static_cast<std::uint8_t>(text[i]), attr};
  });
}

void PutRun(std::uint8_t col, std::uint8_t row, std::uint8_t count, std::uint8_t c,
            std::uint8_t attr) {
  PutCells(col, row, count, [&](std::size_t) { return pc::Cell{c, attr}; });
}

void FillView(std::uint8_t c, std::uint8_t attr) {
  for (int r = ViewMin.Row; r <= ViewMax.Row; ++r)
    for (int x = ViewMin.Col; x <= ViewMax.Col; ++x) CellAt(x, r) = {c, attr};
}

void SaveViewCells(std::vector<pc::Cell>& buffer) {
  buffer.clear();
  for (int r = ViewMin.Row; r <= ViewMax.Row; ++r)
    for (int x = ViewMin.Col; x <= ViewMax.Col; ++x) buffer.push_back(CellAt(x, r));
}

// Relies on the viewport being the one the cells were saved from, since the buffer holds only a
// row-by-row sequence and no dimensions. A shorter buffer leaves the remaining cells as they are.
void RestoreViewCells(const std::vector<pc::Cell>& buffer) {
  std::size_t i = 0;
  for (int r = ViewMin.Row; r <= ViewMax.Row; ++r)
    for (int x = ViewMin.Col; x <= ViewMax.Col && i < buffer.size(); ++x) CellAt(x, r) = buffer[i++];
}

std::uint16_t ViewCellBytes() {
  return static_cast<std::uint16_t>(ViewCols() * ViewRows() * 2);
}

void FrameView(std::string_view title, const FrameChars& frame, std::uint8_t titleAttr,
               std::uint8_t frameAttr) {
  title = title.substr(0, TitleCapacity);
  std::uint8_t w = ViewCols();
  std::uint8_t h = ViewRows();
  PutRun(1, 1, 1, frame[0], frameAttr);
  PutRun(2, 1, U8(w - 2), frame[1], frameAttr);
  PutRun(w, 1, 1, frame[2], frameAttr);
  if (title.size() > static_cast<std::size_t>(U8(w - 2))) title = title.substr(0, U8(w - 2));
  // A 5-character title in a width of 20 starts at column (20 - 5) / 2 + 1 = 8, leaving 7 columns
  // before it and 8 after.
  PutText(U8((w - static_cast<int>(title.size())) / 2 + 1), 1, title, titleAttr);
  for (int row = 2; row <= h - 1; ++row) {
    PutRun(1, U8(row), 1, frame[3], frameAttr);
    PutRun(w, U8(row), 1, frame[4], frameAttr);
  }
  PutRun(1, h, 1, frame[5], frameAttr);
  PutRun(2, h, U8(w - 2), frame[6], frameAttr);
  PutRun(w, h, 1, frame[7], frameAttr);
  // Narrowed last, because the drawing above counts from the outer corners.
  ViewMin = {U8(ViewMin.Col + 1), U8(ViewMin.Row + 1)};
  ViewMax = {U8(ViewMax.Col - 1), U8(ViewMax.Row - 1)};
}

void UnframeView() {
  ViewMin = {U8(ViewMin.Col - 1), U8(ViewMin.Row - 1)};
  ViewMax = {U8(ViewMax.Col + 1), U8(ViewMax.Row + 1)};
}

void SetWindowActive(bool active) {
  if (!TopWindow) return;
  UnframeView();
  const WindowRec& w = *TopWindow;
  if (active)
    FrameView(w.Title, DoubleFrame, w.TitleAttr, w.FrameAttr);
  else
    FrameView(w.Title, SingleFrame, w.FrameAttr, w.FrameAttr);
}

void OpenWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                std::string_view title, std::uint8_t titleAttr, std::uint8_t frameAttr) {
  try {
    std::string localTitle(title.substr(0, TitleCapacity));
    // Must run while the old window is still on top and the viewport is its interior; the viewport
    // comes out unchanged, ready to be saved below.
    SetWindowActive(false);
    auto rec = std::make_unique<WindowRec>();
    rec->Next = std::move(TopWindow);
    SaveScreenState(rec->State);
    rec->Title = localTitle;
    rec->TitleAttr = titleAttr;
    rec->FrameAttr = frameAttr;
    SetView(x1, y1, x2, y2);
    rec->Cells.reserve(ViewCellBytes() / 2);
    SaveViewCells(rec->Cells);
    FrameView(localTitle, DoubleFrame, titleAttr, frameAttr);
    TopWindow = std::move(rec);
    ++WindowCount;
  } catch (const std::bad_alloc&) {
    throw pc::RunError{pc::HeapExhausted, pc::SiteOpenWindow};
  }
}

// The cells under the top window are swapped onto the screen for the time
// of the draw, and swapped back after it.
void DrawUnderTopWindow(const std::function<void()>& draw) {
  if (!TopWindow) return;
  WindowRec& top = *TopWindow;
  ScreenState here;
  SaveScreenState(here);
  std::vector<pc::Cell> shown;
  UnframeView();
  SaveViewCells(shown);
  RestoreViewCells(top.Cells);
  // Remembers the full rectangle, as draw runs in, and may change, the lower window's viewport.
  const ScreenState rect{ViewMin, ViewMax, 1, 1, CurAttr};
  RestoreScreenState(top.State);
  draw();
  // Keeps the cursor, viewport and attribute draw ended with, so closing the top window resumes
  // from there. The record is still used here, so draw must not close the top window.
  SaveScreenState(top.State);
  RestoreScreenState(rect);
  SaveViewCells(top.Cells);
  RestoreViewCells(shown);
  RestoreScreenState(here);
}

void CloseWindow() { PopWindow(true); }

void DropWindow() { PopWindow(false); }

}  // namespace screen
