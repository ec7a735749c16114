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
// The same six characters, made without the heap.
using Label = std::array<char, 6>;
Label LabelFor(std::int32_t k);

// SelfForm piece by piece, for a writer that may not allocate (the save
// made when the editor crashes): put(std::string_view) receives its bytes in
// order, and nothing on the way uses the heap. SelfForm is these pieces joined.
// The header holds the file name with every control character (a tab, a
// line break, which no line of the file may hold) as "?".
template <class Put>
void PutSelfForm(const SeqCells& cells, std::int32_t endPos, std::int16_t lineWidth, std::string_view fileName,
                 Put&& put);

// ---- Implementation.

namespace forms_detail {

inline constexpr std::string_view LineEnd = "\r\n";

// The cells with a line end after every multiple of the width. A width
// below 1 exists only before the options dialog has first run; a save made
// then (an emergency save) gets one unbroken line.
template <class Put>
void PutLines(const SeqCells& cells, std::int32_t endPos, std::int16_t lineWidth, bool labelled, Put& put) {
  for (std::int32_t i = 1; i <= endPos; ++i) {
    // Positions past the buffer's last cell are blanks.
    const char cell = core::InBuffer(i) ? static_cast<char>(cells[static_cast<std::size_t>(i - 1)]) : ' ';
    put(std::string_view(&cell, 1));
    if (lineWidth > 0 && i % lineWidth == 0) {
      put(LineEnd);
      if (labelled) {
        const Label label = LabelFor(i + 1);
        put(std::string_view(label.data(), label.size()));
      }
    }
  }
}

}  // namespace forms_detail

template <class Put>
void PutSelfForm(const SeqCells& cells, std::int32_t endPos, std::int16_t lineWidth, std::string_view fileName,
                 Put&& put) {
  put(std::string_view(">"));
  // Runs of the name as they are, each control character as "?".
  for (std::size_t start = 0, at = 0; at <= fileName.size(); ++at) {
    if (at < fileName.size() && static_cast<std::uint8_t>(fileName[at]) >= ' ') continue;
    put(fileName.substr(start, at - start));
    if (at < fileName.size()) put(std::string_view("?"));
    start = at + 1;
  }
  put(forms_detail::LineEnd);
  const Label first = LabelFor(1);
  put(std::string_view(first.data(), first.size()));
  forms_detail::PutLines(cells, endPos, lineWidth, true, put);
}

}  // namespace files
