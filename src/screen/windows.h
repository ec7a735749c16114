// The stack of framed, titled windows. Opening a window saves the cells under
// its rectangle and the console state, draws a double frame with the title
// centred in its top edge and narrows the viewport to the interior; closing it
// puts everything back. Only the top window is active (double frame); those
// below it are drawn single-framed with the title in the frame attribute.
//
// The cell operations below write straight into the screen cells, clipped to
// the current viewport; they never move the cursor or touch CurAttr.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "screen/console.h"

namespace screen {

struct ScreenState {
  Point ViewMin;
  Point ViewMax;
  std::uint8_t Col;
  std::uint8_t Row;
  std::uint8_t Attr;
};

struct WindowRec {
  std::unique_ptr<WindowRec> Next;
  ScreenState State;
  std::vector<pc::Cell> Cells;  // what lay under the whole rectangle
  std::string Title;
  std::uint8_t TitleAttr;
  std::uint8_t FrameAttr;
};

inline constexpr std::size_t TitleCapacity = 63;

// Corners, edges and sides: top-left, top, top-right, left, right,
// bottom-left, bottom, bottom-right.
using FrameChars = std::array<std::uint8_t, 8>;
inline constexpr FrameChars SingleFrame = {218, 196, 191, 179, 179, 192, 196, 217};
inline constexpr FrameChars DoubleFrame = {201, 205, 187, 186, 186, 200, 205, 188};

extern std::unique_ptr<WindowRec> TopWindow;
extern std::int32_t WindowCount;

// Cell operations, relative to the current viewport.
void SaveScreenState(ScreenState& state);
void RestoreScreenState(const ScreenState& state);
void PutText(std::uint8_t col, std::uint8_t row, std::string_view text, std::uint8_t attr);
void PutRun(std::uint8_t col, std::uint8_t row, std::uint8_t count, std::uint8_t c,
            std::uint8_t attr);
void FillView(std::uint8_t c, std::uint8_t attr);
void SaveViewCells(std::vector<pc::Cell>& buffer);
void RestoreViewCells(const std::vector<pc::Cell>& buffer);
std::uint16_t ViewCellBytes();
void FrameView(std::string_view title, const FrameChars& frame, std::uint8_t titleAttr,
               std::uint8_t frameAttr);
void UnframeView();

// The stack.
void OpenWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                std::string_view title, std::uint8_t titleAttr, std::uint8_t frameAttr);
void CloseWindow();
void DropWindow();
void SetWindowActive(bool active);
// Runs draw on the window under the top one, with its viewport, cursor and
// attribute, as if the top window were not there; what draw leaves under
// the top window's rectangle comes back when the top window closes. Called
// with the top window's interior as the viewport.
void DrawUnderTopWindow(const std::function<void()>& draw);

}  // namespace screen
