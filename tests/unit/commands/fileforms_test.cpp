// The two file forms, SelfForm and PureForm, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "commands/files/forms.h"
#include "editor/editor.h"
#include "saving.h"

namespace {

using saving::WorkedPure;
using saving::WorkedSelf;

// Cells beyond the typed text stay blank, so an EndPos one past the text picks up a blank. There
// is no bounds check, so the text must fit in the buffer.
files::SeqCells CellsOf(const std::string& typed) {
  files::SeqCells cells;
  cells.fill(' ');
  for (std::size_t i = 0; i < typed.size(); ++i) cells[i] = static_cast<std::uint8_t>(typed[i]);
  return cells;
}

// EndPos counts from 1 and is the last cell written: "ACG" with EndPos 4 gives "ACG " in both
// forms, and with EndPos 3 the blank would be gone.
struct FormCase {
  const char* Name;
  std::string Typed;
  std::int32_t EndPos;
  std::int16_t Width;
  std::string FileName;
  std::string Pure;
  std::string Self;
};

// GoogleTest finds this overload by argument type and prints the case's name in a failure instead
// of its raw bytes.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.Name; }

class Forms : public ::testing::TestWithParam<FormCase> {};

TEST_P(Forms, AreExactToTheByte) {
  const FormCase& c = GetParam();
  files::SeqCells cells = CellsOf(c.Typed);
  EXPECT_EQ(files::PureForm(cells, c.EndPos, c.Width), c.Pure);
  EXPECT_EQ(files::SelfForm(cells, c.EndPos, c.Width, c.FileName), c.Self);
}

// A full line is followed by its line end even when no cell is left. In FillsItsLastLine the four
// cells "ACG " fill width 4, so PureForm ends in \r\n and SelfForm adds the label of cell 5 with
// nothing after it.
INSTANTIATE_TEST_SUITE_P(
    Table, Forms,
    ::testing::Values(
        FormCase{"WorkedExample", "ACGTAC", 7, 4, "seq.txt", WorkedPure, WorkedSelf},
        FormCase{"NothingTyped", "", 1, 4, "a", " ", ">a\r\n    1  "},
        FormCase{"NothingTypedWidth1", "", 1, 1, "a", " \r\n", ">a\r\n    1  \r\n    2 "},
        FormCase{"FillsItsLastLine", "ACG", 4, 4, "n", "ACG \r\n", ">n\r\n    1 ACG \r\n    5 "},
        FormCase{"Width1", "AC", 3, 1, "x", "A\r\nC\r\n \r\n",
                 ">x\r\n    1 A\r\n    2 C\r\n    3  \r\n    4 "},
        FormCase{"NameWithBlanksAndFolder", "T", 2, 60, "my dir/a b.seq", "T ", ">my dir/a b.seq\r\n    1 T "},
        FormCase{"ThreeDigitLabels", std::string(242, 'G'), 243, 120, "g",
                 std::string(120, 'G') + "\r\n" + std::string(120, 'G') + "\r\n" + "GG ",
                 ">g\r\n    1 " + std::string(120, 'G') + "\r\n  121 " + std::string(120, 'G') + "\r\n  241 GG "},
        FormCase{"OnlyCellsUpToEndPos", "ACGTACGT", 3, 4, "e", "ACG", ">e\r\n    1 ACG"}),
    [](const auto& param) { return std::string(param.param.Name); });

// The number is right-aligned in five columns and a blank follows, so 10001 fills its columns with
// no leading blank.
TEST(Forms, LabelsAreSixWide) {
  EXPECT_EQ(files::LineLabel(1), "    1 ");
  EXPECT_EQ(files::LineLabel(5), "    5 ");
  EXPECT_EQ(files::LineLabel(121), "  121 ");
  EXPECT_EQ(files::LineLabel(9961), " 9961 ");
  EXPECT_EQ(files::LineLabel(10001), "10001 ");
}

// Every cell typed: EndPos lies one past the buffer and is written as a blank.
TEST(Forms, APositionPastTheBufferIsABlank) {
  files::SeqCells cells;
  cells.fill('C');
  std::string pure = files::PureForm(cells, core::SeqCapacity + 1, 60);
  // 10001 cells at width 60 make 166 full lines, each adding two bytes of line end, and 41 cells
  // remain: 40 bases and the blank.
  EXPECT_EQ(pure.size(), 10001u + 2 * 166);
  std::string lastLine = "\r\n" + std::string(40, 'C') + " ";  // 10001 mod 60 cells
  EXPECT_EQ(pure.substr(pure.size() - lastLine.size()), lastLine);
  std::string self = files::SelfForm(cells, core::SeqCapacity + 1, 1, "f");
  // At width 1 the blank at 10001 fills its own line too, so a label for 10002 closes the text.
  std::string tail = "\r\n 9999 C\r\n10000 C\r\n10001  \r\n10002 ";
  EXPECT_EQ(self.substr(self.size() - tail.size()), tail);
}

}  // namespace
