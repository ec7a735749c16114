// The cursor commands and the line-number gutter.
//
// The cursor commands move CurPos and the console cursor together but never
// scroll, redraw or check the position against the buffer: at the Sequence
// window's edges the console ignores the move and only CurPos goes on.
#pragma once

#include <cstdint>

namespace core {

void MoveUp();
void MoveDown();
void MoveLeft();
void MoveRight();

void OpenGutterWindow();
// Renumbers the gutter when the base just stored at CurPos ends its line.
void RedrawGutter();
// Renumbers the gutter as for the base at lineEnd, the last of its line.
void NumberGutter(std::int16_t lineEnd);

}  // namespace core
