// The file forms. The last cell written is EndPos itself, one past the last
// typed base, so a file normally ends in a blank; a SelfForm file whose cell
// count fills its last line ends with the label of a line that never comes.
#include "commands/files/forms.h"

#include "editor/convert.h"

namespace files {

namespace {

constexpr std::size_t LabelDigits = 5;
constexpr std::string_view LineEnd = "\r\n";

char CellAt(const SeqCells& cells, std::int32_t i) {
  return core::InBuffer(i) ? static_cast<char>(cells[static_cast<std::size_t>(i - 1)]) : ' ';
}

// The cells with a line end after every multiple of the width. A width
// below 1 exists only before the options dialog has first run; a save made
// then (an emergency save) gets one unbroken line.
std::string Lines(const SeqCells& cells, std::int32_t endPos, std::int16_t lineWidth,
                  bool labelled) {
  std::string out;
  for (std::int32_t i = 1; i <= endPos; ++i) {
    out += CellAt(cells, i);
    if (lineWidth > 0 && i % lineWidth == 0) {
      out += LineEnd;
      if (labelled) out += LineLabel(i + 1);
    }
  }
  return out;
}

}  // namespace

std::string LineLabel(std::int32_t k) {
  std::string digits = core::IntToText(k, LabelDigits);
  std::string label;
  if (digits.size() < LabelDigits) label.assign(LabelDigits - digits.size(), ' ');
  return label + digits + ' ';
}

std::string PureForm(const SeqCells& cells, std::int32_t endPos, std::int16_t lineWidth) {
  return Lines(cells, endPos, lineWidth, false);
}

std::string SelfForm(const SeqCells& cells, std::int32_t endPos, std::int16_t lineWidth,
                     std::string_view fileName) {
  std::string out = ">";
  out += fileName;
  out += LineEnd;
  out += LineLabel(1);
  return out + Lines(cells, endPos, lineWidth, true);
}

}  // namespace files
