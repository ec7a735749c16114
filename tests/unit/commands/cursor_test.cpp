// The cursor commands at every edge of the Sequence window, and the gutter.
#include <gtest/gtest.h>

#include "commands/core/cursor.h"
#include "editor/editor.h"
#include "harness.h"
#include "screen/console.h"
#include "screen/windows.h"

namespace {

using script::KeyDown;
using script::KeyLeft;
using script::KeyRight;
using script::KeyUp;
using pc::PcKey;
using script::Script;

std::vector<PcKey> Repeat(PcKey key, int n) { return std::vector<PcKey>(static_cast<std::size_t>(n), key); }

struct MoveCase {
  const char* Name;
  std::vector<PcKey> Keys;  // after a start with the default width 4
  int Pos;
  int Col, Row;             // the cursor in the Sequence window, 1-based
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.Name; }

class CursorMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(CursorMoves, MoveThePositionAndTheCursor) {
  harness::Run run;
  harness::RunEditor(run, Script({harness::DefaultStart(), GetParam().Keys}));
  EXPECT_EQ(core::CurPos, GetParam().Pos);
  EXPECT_EQ(run.Backend.Last.Col - 7, GetParam().Col);
  EXPECT_EQ(run.Backend.Last.Row - 2, GetParam().Row);
  EXPECT_EQ(harness::Ticks(run.Backend), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, CursorMoves,
    ::testing::Values(
        MoveCase{"UpOnTheTopRow", {KeyUp}, 1 - 4, 1, 1},
        MoveCase{"DownToRow19", Repeat(KeyDown, 18), 1 + 18 * 4, 1, 19},
        MoveCase{"DownOnRow19", Repeat(KeyDown, 19), 1 + 19 * 4, 1, 19},
        MoveCase{"LeftInTheTopLeftCell", {KeyLeft}, 0, 1, 1},
        MoveCase{"LeftFromColumn1OfRow3", Script({Repeat(KeyDown, 2), {KeyLeft}}), 8, 4, 2},
        MoveCase{"RightToTheLastColumn", Repeat(KeyRight, 3), 4, 4, 1},
        MoveCase{"RightInTheLastColumn", Repeat(KeyRight, 5), 6, 4, 1},
        MoveCase{"UpAndBack", {KeyDown, KeyRight, KeyUp}, 2, 2, 1},
        MoveCase{"FarBelowTheBuffer", Repeat(KeyUp, 3), 1 - 12, 1, 1}),
    [](const auto& param) { return std::string(param.param.Name); });

// With the window opened 10 wide and the width then lowered to 4, Right wraps
// at column 8 and Left goes to column 4 of the row above.
TEST(CursorMoves, AfterTheWidthWasLowered) {
  auto lowered = Script({harness::Answers({"", "10", "", ""}), {script::Alt('o')},
                         harness::Answers({"", "4", "", ""})});
  struct Case {
    std::vector<PcKey> Keys;
    int Pos, Col, Row;
  };
  for (const Case& c : std::vector<Case>{{Repeat(KeyRight, 7), 8, 8, 1},
                                         {Repeat(KeyRight, 8), 9, 1, 2},
                                         {Script({Repeat(KeyRight, 8), {KeyLeft}}), 8, 4, 1},
                                         {{KeyDown, KeyDown, KeyUp}, 5, 1, 2}}) {
    harness::Run run;
    harness::RunEditor(run, Script({lowered, c.Keys}));
    EXPECT_EQ(core::LineWidth, 4);
    EXPECT_EQ(core::CurPos, c.Pos);
    EXPECT_EQ(run.Backend.Last.Col - 7, c.Col);
    EXPECT_EQ(run.Backend.Last.Row - 2, c.Row);
  }
}

class Gutter : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::FreshScreen(backend);
    core::OpenGutterWindow();
    screen::OpenWindow(8, 3, 20, 23, "Sequence", 112, 7);
    screen::CurAttr = 3;
    screen::ClearView();
    screen::MoveCursor(2, 5);
  }
  // Gutter row r (1 to 21), the five columns trimmed of blanks.
  std::string GutterRow(int r) {
    std::string text = harness::RowText(screen::ScreenCells, r + 1, 1, 5);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  void Redraw(int width, int pos) {
    core::LineWidth = static_cast<std::int16_t>(width);
    core::CurPos = static_cast<std::int16_t>(pos);
    core::RedrawGutter();
  }
  script::ScriptBackend backend;
};

TEST_F(Gutter, OnlyTheLastCellOfALineRedraws) {
  Redraw(4, 3);
  EXPECT_EQ(GutterRow(2), "");
  Redraw(4, 4);
  EXPECT_EQ(GutterRow(1), "");
  EXPECT_EQ(GutterRow(2), "1");
  EXPECT_EQ(GutterRow(3), "5");
  EXPECT_EQ(GutterRow(4), "");
  EXPECT_EQ(screen::CellAt(1, 3).Attr, 7);
  // The pushed window's double frame and title stay; the Sequence window is
  // active again with its cursor and attribute.
  EXPECT_EQ(screen::CellAt(0, 1).Char, 201);
  EXPECT_EQ(screen::CellAt(3, 1).Attr, 112);
  EXPECT_EQ(screen::WindowCount, 2);
  EXPECT_EQ(screen::CursorCol(), 2);
  EXPECT_EQ(screen::CursorRow(), 5);
  EXPECT_EQ(screen::CurAttr, 3);
}

TEST_F(Gutter, WidthOneNumbersEveryPosition) {
  Redraw(1, 7);
  for (int r = 2; r <= 9; ++r) EXPECT_EQ(GutterRow(r), std::to_string(r - 1));
  EXPECT_EQ(GutterRow(10), "");
}

TEST_F(Gutter, MoreNumbersThanRowsScroll) {
  Redraw(4, 4 * 19);  // 20 numbers: rows 1 to 20 show them all, row 21 is empty
  EXPECT_EQ(GutterRow(1), "1");
  EXPECT_EQ(GutterRow(20), "77");
  EXPECT_EQ(GutterRow(21), "");
  // 10000 numbers. A five-digit number fills the gutter's width, so the
  // cursor wraps after it and its line end scrolls once more.
  Redraw(1, 9999);
  EXPECT_EQ(GutterRow(1), "9982");
  EXPECT_EQ(GutterRow(19), "10000");
  EXPECT_EQ(GutterRow(20), "");
  EXPECT_EQ(GutterRow(21), "");
}

// A long gutter starts late; the picture must be that of writing every number.
TEST_F(Gutter, LongListsGiveThePictureOfWritingEveryNumber) {
  for (int width : {1, 2, 4, 60}) {
    for (int lines : {40, 41, 42, 43, 44, 60, 2499, 9998, 9999, 10000}) {
      int pos = lines * width;
      if (pos > 10000 || pos < 1) continue;
      Redraw(width, pos);
      const pc::Cells fast = screen::ScreenCells;
      // The same by the plain rule: a line end, then every number and its line end.
      core::OpenGutterWindow();
      screen::NewLine();
      for (int i = 1; i <= pos / width + 1; ++i) {
        screen::WriteNumber(1 + (i - 1) * width);
        screen::NewLine();
      }
      screen::DropWindow();
      EXPECT_EQ(screen::ScreenCells, fast) << "width " << width << ", position " << pos;
    }
  }
}

}  // namespace
