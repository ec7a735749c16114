// The two file forms of a saved sequence, made from the buffer as byte
// strings: SelfForm (a header line with the file name, then lines that start
// with the number of their first cell) and PureForm (the bare lines). Both
// write cells 1 to endPos with lineWidth cells to a line and CR LF line ends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/editor.h"

namespace files {

using SeqCells = std::array<std::uint8_t, core::SeqCapacity>;

// Positions past the buffer's last cell are written as blanks.
std::string PureForm(const SeqCells& cells, std::int32_t endPos, std::int16_t lineWidth);
std::string SelfForm(const SeqCells& cells, std::int32_t endPos, std::int16_t lineWidth,
                     std::string_view fileName);

// The six-character label that numbers the line starting at index k.
std::string LineLabel(std::int32_t k);

}  // namespace files
