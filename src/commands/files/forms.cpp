// The file forms. The last cell written is EndPos itself, one past the last
// typed base, so a file normally ends in a blank; a SelfForm file whose cell
// count fills its last line ends with the label of a line that never comes.
#include "commands/files/forms.h"

namespace files {

namespace {

constexpr std::size_t LabelDigits = 5;

}  // namespace

Label LabelFor(std::int32_t k) {
  // The text IntToText gives (a "-" for a negative number, then the digits),
  // cut to five characters and set right in five columns, then a blank.
  std::array<char, 11> text{};
  std::size_t length = 0;
  std::uint32_t rest = k < 0 ? 0u - static_cast<std::uint32_t>(k) : static_cast<std::uint32_t>(k);
  std::array<char, 10> reversed{};
  std::size_t digits = 0;
  do {
    reversed[digits++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (k < 0) text[length++] = '-';
  while (digits > 0) text[length++] = reversed[--digits];
  if (length > LabelDigits) length = LabelDigits;
  Label label;
  label.fill(' ');
  for (std::size_t i = 0; i < length; ++i) label[LabelDigits - length + i] = text[i];
  return label;
}

std::string LineLabel(std::int32_t k) {
  const Label label = LabelFor(k);
  return std::string(label.data(), label.size());
}

std::string PureForm(const SeqCells& cells, std::int32_t endPos, std::int16_t lineWidth) {
  std::string out;
  auto append = [&out](std::string_view piece) { out += piece; };
  forms_detail::PutLines(cells, endPos, lineWidth, false, append);
  return out;
}

std::string SelfForm(const SeqCells& cells, std::int32_t endPos, std::int16_t lineWidth,
                     std::string_view fileName) {
  std::string out;
  PutSelfForm(cells, endPos, lineWidth, fileName, [&out](std::string_view piece) { out += piece; });
  return out;
}

}  // namespace files
