// The window stack on its own.
#include <gtest/gtest.h>

#include "harness.h"
#include "screen/windows.h"

namespace {

using namespace screen;

// Opens, closes and drops windows and then compares single cells, rows of text and the console's
// globals with the expected picture. The tests work on shared state: ScreenCells, the viewport,
// the cursor, CurAttr and WindowCount, which SetUp prepares anew before a test body runs. Most
// checks follow one pattern: set a console state, open windows over it, draw, undo, compare. Row
// and the window calls count columns and rows from 1, while CellAt, ViewMin and ViewMax count from
// 0, so column 10 of a window is CellAt column 9.
class Windows : public ::testing::Test {
 protected:
  // The character repeats after 90 cells and the attribute after 256, so a pair comes back only
  // after 11520 cells, far beyond the 2000 of an 80 by 25 screen. The pattern must follow
  // FreshScreen, or the fresh screen would replace it.
  void SetUp() override {
    harness::FreshScreen(backend);
    // A screen where every cell differs, so a restore that misses one shows.
    for (std::size_t i = 0; i < ScreenCells.size(); ++i)
      ScreenCells[i] = {static_cast<std::uint8_t>(33 + i % 90), static_cast<std::uint8_t>(i % 256)};
  }
  std::string Row(int row, int col, int count) {
    return harness::RowText(ScreenCells, row - 1, col - 1, count);
  }
  script::ScriptBackend backend;
};

TEST_F(Windows, CloseRestoresEveryCellAndTheConsoleState) {
  SetView(3, 3, 60, 20);
  MoveCursor(5, 6);
  CurAttr = 0x1F;
  const pc::Cells before = ScreenCells;
  OpenWindow(10, 5, 30, 12, "Lower", 112, 7);
  CurAttr = 2;
  ClearView();
  WriteText("inside");
  // Overlaps the lower window in columns 20 to 30 and rows 8 to 12, so closing it has to bring
  // back cells the lower window had drawn.
  OpenWindow(20, 8, 40, 15, "Upper", 14, 28);
  CurAttr = 4;
  ClearView();
  CloseWindow();
  // The lower window is active again: double frame, title in its title attribute.
  EXPECT_EQ(CellAt(9, 4).Char, 201);
  EXPECT_EQ(Row(5, 18, 5), "Lower");
  EXPECT_EQ(CellAt(17, 4).Attr, 112);
  EXPECT_EQ(CurAttr, 2);
  EXPECT_EQ(Row(6, 11, 6), "inside");
  CloseWindow();
  EXPECT_EQ(ScreenCells, before);
  // ViewMin and ViewMax are 0-based: SetView(3, 3, 60, 20) gives column 2 and row 19.
  EXPECT_EQ(ViewMin.Col, 2);
  EXPECT_EQ(ViewMax.Row, 19);
  EXPECT_EQ(CursorCol(), 5);
  EXPECT_EQ(CursorRow(), 6);
  EXPECT_EQ(CurAttr, 0x1F);
  EXPECT_EQ(WindowCount, 0);
}

TEST_F(Windows, OpeningTurnsTheLowerWindowInactive) {
  OpenWindow(10, 5, 30, 12, "Lower", 112, 7);
  OpenWindow(50, 5, 70, 12, "Upper", 112, 7);
  EXPECT_EQ(CellAt(9, 4).Char, 218);    // single frame
  EXPECT_EQ(CellAt(10, 4).Char, 196);
  EXPECT_EQ(CellAt(9, 5).Char, 179);
  EXPECT_EQ(CellAt(29, 11).Char, 217);
  EXPECT_EQ(CellAt(17, 4).Attr, 7);     // title in the frame attribute
  EXPECT_EQ(CellAt(49, 4).Char, 201);   // the new one is double
  EXPECT_EQ(CellAt(69, 11).Char, 188);
  OpenWindow(1, 1, 5, 5, "", 14, 28);   // an empty title leaves the top edge unbroken
  // Opened only to make the window before it inactive, which is why the next check expects a
  // single frame.
  OpenWindow(1, 10, 5, 15, "x", 112, 7);
  EXPECT_EQ(Row(1, 1, 5), "┌───┐");
  EXPECT_EQ(CellAt(2, 0).Attr, 28);
}

TEST_F(Windows, DropKeepsThePictureAndRestoresTheState) {
  OpenWindow(10, 5, 30, 12, "Lower", 112, 7);
  CurAttr = 3;
  ClearView();
  MoveCursor(2, 2);
  // The same rectangle as the window below, so what stays on the screen after the drop can only be
  // this window's drawing.
  OpenWindow(10, 5, 30, 12, "Lower", 112, 7);
  CurAttr = 7;
  ClearView();
  WriteText("kept");
  DropWindow();
  EXPECT_EQ(Row(6, 11, 4), "kept");
  EXPECT_EQ(CellAt(9, 4).Char, 201);  // still double, as the dropped window drew it
  EXPECT_EQ(CurAttr, 3);
  EXPECT_EQ(CursorCol(), 2);
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(WindowCount, 1);
}

TEST_F(Windows, NothingOpenMeansNothingHappens) {
  SetView(2, 2, 9, 9);
  MoveCursor(3, 4);
  CurAttr = 0x42;
  const pc::Cells before = ScreenCells;
  CloseWindow();
  DropWindow();
  SetWindowActive(true);
  EXPECT_EQ(ScreenCells, before);
  EXPECT_EQ(ViewMin.Col, 1);
  EXPECT_EQ(CursorCol(), 3);
  EXPECT_EQ(CurAttr, 0x42);
  EXPECT_EQ(WindowCount, 0);
}

TEST_F(Windows, TitlesAreCentredAndCut) {
  struct TitleCase {
    std::uint8_t X1, X2;
    const char* Title;
    int Col;            // 1-based window column where the title starts
    const char* Drawn;
  };
  // A title is cut to the window's width less 2 and starts at (width - length) div 2 + 1. For 55
  // to 80 the width is 26: "Base" starts at 22 div 2 + 1 = 12, "WELCOME" at 19 div 2 + 1 = 10.
  for (const TitleCase& t : std::vector<TitleCase>{{55, 80, "Base", 12, "Base"},
                                                   {55, 80, "WELCOME", 10, "WELCOME"},
                                                   {1, 7, "#", 4, "#"},
                                                   {40, 50, "FullRead", 2, "FullRead"},
                                                   {8, 13, "Sequence", 2, "Sequ"},
                                                   {8, 10, "Sequence", 2, "S"}}) {
    SetupConsole();
    OpenWindow(t.X1, 3, t.X2, 10, t.Title, 112, 7);
    std::string drawn = t.Drawn;
    int start = t.X1 + t.Col - 1;
    EXPECT_EQ(Row(3, start, static_cast<int>(drawn.size())), drawn) << t.Title;
    // The cell left of the title is the corner (201) when the title starts in window column 2,
    // otherwise a piece of the top edge (205).
    EXPECT_EQ(CellAt(start - 2, 2).Char, start - 1 == t.X1 ? 201 : 205) << t.Title;
    EXPECT_EQ(CellAt(start - 1, 2).Attr, 112);
    CloseWindow();
  }
}

TEST_F(Windows, TitlesKeepTheirFirst63Characters) {
  std::string title;
  for (int i = 0; i < 70; ++i) title += static_cast<char>('A' + i % 26);
  OpenWindow(1, 1, 80, 5, title, 112, 7);
  EXPECT_EQ(TopWindow->Title, title.substr(0, 63));
  EXPECT_EQ(Row(1, 9, 63), title.substr(0, 63));  // (80 - 63) div 2 + 1
  // The title fills columns 9 to 71, so the edge goes on at 72.
  EXPECT_EQ(Row(1, 72, 1), "═");
}

TEST_F(Windows, CellWritesAreClippedToTheViewport) {
  SetView(11, 6, 20, 10);  // 10 columns, 5 rows
  const pc::Cells before = ScreenCells;
  PutText(0, 1, "x", 7);
  PutText(1, 0, "x", 7);
  PutText(11, 1, "x", 7);
  PutText(1, 6, "x", 7);
  PutRun(3, 1, 0, 'x', 7);
  EXPECT_EQ(ScreenCells, before);
  PutRun(8, 2, 200, '#', 0x70);
  EXPECT_EQ(Row(7, 18, 3), "###");
  EXPECT_EQ(CellAt(20, 6), before[6 * 80 + 20]);  // stops at the edge, nothing wraps
  // The first viewport cell of the next row, where a wrapped run would have gone on.
  EXPECT_EQ(CellAt(10, 7), before[7 * 80 + 10]);
  PutText(9, 5, "abc", 7);
  EXPECT_EQ(Row(10, 19, 2), "ab");
}

}  // namespace
