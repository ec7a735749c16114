// The text console: the 80x25 screen of character and attribute bytes, the
// current viewport, cursor and attribute, line output with wrap and scroll,
// the keyboard with its line editor, and the speaker.
//
// Coordinates given to these operations are 1-based within the viewport;
// ViewMin and ViewMax hold the viewport's corners 0-based on the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/backend.h"

namespace screen {

struct Point {
  std::uint8_t Col;  // 0-based screen column
  std::uint8_t Row;  // 0-based screen row
};

extern pc::Cells ScreenCells;
extern Point ViewMin;
extern Point ViewMax;
extern std::uint8_t CurAttr;
extern std::uint8_t StartAttr;

// The keyboard line holds at most this many typed characters.
inline constexpr std::size_t KeyboardLine = 126;

// The cell at a 0-based screen column and row.
pc::Cell& CellAt(int col, int row);

// Start-up: the mode record, StartAttr, a full-screen viewport.
void SetupConsole();
void EnsureTextMode();

void SetView(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2);
void MoveCursor(std::uint8_t col, std::uint8_t row);
std::uint8_t CursorCol();
std::uint8_t CursorRow();
void ClearView();
void ClearToLineEnd();
void SetForeground(std::uint8_t color);
void RestoreStartAttr();

void WriteText(std::string_view text);
void WriteChar(std::uint8_t c);
void WriteNumber(std::int32_t value);
void NewLine();

// Shows the screen as it is now; every wait for the user, a delay or a child
// program does this first.
void Present();
// Makes the next Present draw every cell again, whatever the terminal shows
// now (after something else has written to it).
void RepaintAll();

std::uint8_t ReadKeyCode();
// A line typed at a prompt; it starts holding start (echoed, as if typed),
// which Esc or Ctrl-A clears like anything typed.
std::string ReadLine(std::size_t max, std::string_view start = {});
// Makes a text the line entered before, for Ctrl-D and Ctrl-F at the next
// ReadLine, as if it had been typed. A text the keyboard line cannot hold
// whole is never offered cut down: the line entered before is then empty.
void SetPreviousLine(std::string_view line);
std::uint8_t ReadChar();

void StartTone(int hz);
void StopTone();
// The tick of a refused key: 500 Hz for 25 ms.
void Tick();
void WaitMs(int ms);
// Runs a program (argv[0], found as the backend finds programs) and waits
// for it to end, the screen shown first. Failures are not reported.
void RunProgram(const std::vector<std::string>& argv);

}  // namespace screen
