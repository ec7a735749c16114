// The Base window: the frame every dialog is shown in, and the panel that
// shows a typed base with its position and, for A, G, C and T, as a large letter.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace panel {

// Six lines of 18 characters per letter, in the order A, G, C, T.
using Glyph = std::array<std::string_view, 6>;
extern const std::array<Glyph, 4> BaseGlyphs;

void OpenBaseWindow();
void ShowBase(std::uint8_t ch);

}  // namespace panel
