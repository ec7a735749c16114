// The text console. The cursor is kept as a 0-based screen position, as the
// PC keeps it, so it stays put when the viewport changes under it.
#include "screen/console.h"

#include <string>

#include "pc/pckeys.h"

namespace screen {

pc::Cells ScreenCells;
Point ViewMin{0, 0};
Point ViewMax{pc::ScreenCols - 1, pc::ScreenRows - 1};
std::uint8_t CurAttr = 7;
std::uint8_t StartAttr = 7;

namespace {

// The attribute of a fresh PC text screen: light grey on black. A terminal
// cannot be asked for the attribute under its cursor.
constexpr std::uint8_t FreshScreenAttr = 7;

int CursorX = 0;  // 0-based screen position of the cursor
int CursorY = 0;
std::uint8_t PendingScan = 0;  // the scan code of an extended key, read next
bool ScanPending = false;
std::string PreviousLine;      // the last line entered, for Ctrl-D and Ctrl-F

void Blank(int fromCol, int toCol, int row) {
  for (int c = fromCol; c <= toCol; ++c) CellAt(c, row) = {' ', CurAttr};
}

void ScrollUp() {
  for (int r = ViewMin.Row; r < ViewMax.Row; ++r)
    for (int c = ViewMin.Col; c <= ViewMax.Col; ++c) CellAt(c, r) = CellAt(c, r + 1);
  Blank(ViewMin.Col, ViewMax.Col, ViewMax.Row);
}

void LineFeed() {
  if (CursorY < ViewMax.Row)
    ++CursorY;
  else
    ScrollUp();
}

// One character of output, with the control characters the console obeys.
void Put(std::uint8_t c) {
  switch (c) {
    case 7:
      pc::Current().Bell();
      break;
    case 8:
      if (CursorX > ViewMin.Col) --CursorX;
      break;
    case 10:
      LineFeed();
      break;
    case 13:
      CursorX = ViewMin.Col;
      break;
    default:
      CellAt(CursorX, CursorY) = {c, CurAttr};
      if (++CursorX > ViewMax.Col) {
        CursorX = ViewMin.Col;
        LineFeed();
      }
  }
}

}  // namespace

pc::Cell& CellAt(int col, int row) {
  return ScreenCells[static_cast<std::size_t>(row * pc::ScreenCols + col)];
}

void SetupConsole() {
  ScreenCells.fill({' ', FreshScreenAttr});
  StartAttr = FreshScreenAttr & 0x7F;
  CurAttr = StartAttr;
  ViewMin = {0, 0};
  ViewMax = {pc::ScreenCols - 1, pc::ScreenRows - 1};
  CursorX = CursorY = 0;
  ScanPending = false;
  PreviousLine.clear();
}

// The screen is always in the 80x25 colour mode here, so there is never a
// mode to set.
void EnsureTextMode() {}

void SetView(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2) {
  if (x1 > x2 || y1 > y2 || x1 == 0 || y1 == 0 || x2 > pc::ScreenCols ||
      y2 > pc::ScreenRows)
    return;
  ViewMin = {static_cast<std::uint8_t>(x1 - 1), static_cast<std::uint8_t>(y1 - 1)};
  ViewMax = {static_cast<std::uint8_t>(x2 - 1), static_cast<std::uint8_t>(y2 - 1)};
  CursorX = ViewMin.Col;
  CursorY = ViewMin.Row;
}

void MoveCursor(std::uint8_t col, std::uint8_t row) {
  int x = ViewMin.Col + col - 1;
  int y = ViewMin.Row + row - 1;
  if (col == 0 || row == 0 || x > ViewMax.Col || y > ViewMax.Row) return;
  CursorX = x;
  CursorY = y;
}

std::uint8_t CursorCol() { return static_cast<std::uint8_t>(CursorX - ViewMin.Col + 1); }
std::uint8_t CursorRow() { return static_cast<std::uint8_t>(CursorY - ViewMin.Row + 1); }

void ClearView() {
  for (int r = ViewMin.Row; r <= ViewMax.Row; ++r) Blank(ViewMin.Col, ViewMax.Col, r);
  CursorX = ViewMin.Col;
  CursorY = ViewMin.Row;
}

void ClearToLineEnd() { Blank(CursorX, ViewMax.Col, CursorY); }

void SetForeground(std::uint8_t color) {
  if (color > 15) color = static_cast<std::uint8_t>((color & 15) | 128);
  CurAttr = static_cast<std::uint8_t>((CurAttr & 112) | color);
}

void RestoreStartAttr() { CurAttr = StartAttr; }

void WriteText(std::string_view text) {
  for (char c : text) Put(static_cast<std::uint8_t>(c));
}

void WriteChar(std::uint8_t c) { Put(c); }

void WriteNumber(std::int32_t value) { WriteText(std::to_string(value)); }

void NewLine() {
  Put(13);
  Put(10);
}

void Present() { pc::Current().Present(ScreenCells, CursorX, CursorY); }

void RepaintAll() { pc::Current().Invalidate(); }

std::uint8_t ReadKeyCode() {
  if (ScanPending) {
    ScanPending = false;
    return PendingScan;
  }
  Present();
  pc::PcKey key = pc::Current().ReadKey();
  if (key.Char == 0) {
    PendingScan = key.Scan;
    ScanPending = true;
  }
  return key.Char;
}

// The line editor of the keyboard: printable keys append and echo; BS and
// Ctrl-S erase one character, Esc and Ctrl-A the whole line; Ctrl-D and
// Ctrl-F bring back one or all further characters of the previous line.
// Other control and extended keys are ignored, but a character that has no
// code in the code page ticks: it cannot be typed here.
std::string ReadLine(std::size_t max, std::string_view start) {
  std::string line;
  auto append = [&line](std::uint8_t c) {
    if (line.size() >= KeyboardLine) return;
    line.push_back(static_cast<char>(c));
    Put(c);
  };
  auto eraseOne = [&line] {
    if (line.empty()) return;
    line.pop_back();
    WriteText("\b \b");
  };
  for (char c : start) append(static_cast<std::uint8_t>(c));
  for (;;) {
    std::uint8_t c = ReadKeyCode();
    switch (c) {
      case 0:
        if (ReadKeyCode() == pc::scan::NoCharacter) Tick();
        break;
      case 13:
        NewLine();
        PreviousLine = line;
        return line.substr(0, max);
      case 8:
      case 19:  // Ctrl-S
        eraseOne();
        break;
      case 27:
      case 1:  // Ctrl-A
        while (!line.empty()) eraseOne();
        break;
      case 4:  // Ctrl-D
        if (line.size() < PreviousLine.size())
          append(static_cast<std::uint8_t>(PreviousLine[line.size()]));
        break;
      case 6:  // Ctrl-F
        while (line.size() < PreviousLine.size() && line.size() < KeyboardLine)
          append(static_cast<std::uint8_t>(PreviousLine[line.size()]));
        break;
      default:
        if (c >= 32) append(c);
    }
  }
}

void SetPreviousLine(std::string_view line) {
  PreviousLine = line.size() <= KeyboardLine ? line : std::string_view();
}

std::uint8_t ReadChar() {
  std::string line = ReadLine(KeyboardLine);
  return line.empty() ? 13 : static_cast<std::uint8_t>(line.front());
}

// The speaker's timer cannot be set below 19 Hz.
void StartTone(int hz) {
  if (hz > 18) pc::Current().StartTone(hz);
}

void StopTone() { pc::Current().StopTone(); }

void Tick() {
  StartTone(500);
  WaitMs(25);
  StopTone();
}

void WaitMs(int ms) {
  if (ms <= 0) return;
  Present();
  pc::Current().Sleep(ms);
}

void RunProgram(const std::vector<std::string>& argv) {
  Present();
  pc::Current().RunProgram(argv);
}

}  // namespace screen
