// The console on its own: output, wrap and scroll, the viewport, and the line editor.
#include <gtest/gtest.h>

#include "harness.h"
#include "screen/console.h"

namespace {

using script::Ch;
using script::KeyEnter;
using script::ScriptBackend;
using namespace screen;

class Console : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::SetBackend(&backend);
    SetupConsole();
  }
  std::string Row(int row, int col, int count) {
    return harness::RowText(ScreenCells, row - 1, col - 1, count);
  }
  void Keys(std::vector<pc::PcKey> keys) {
    backend.Keys.insert(backend.Keys.end(), keys.begin(), keys.end());
  }
  ScriptBackend backend;
};

TEST_F(Console, WrapsAtTheViewportEdgeAndScrollsOnTheBottomRow) {
  SetView(10, 5, 13, 6);  // 4 columns, 2 rows
  CurAttr = 0x1E;
  WriteText("ABCDEFGH");
  // The last cell of the bottom row wraps at once, and the wrap scrolls.
  EXPECT_EQ(Row(5, 10, 4), "EFGH");
  EXPECT_EQ(Row(6, 10, 4), "    ");
  EXPECT_EQ(CellAt(9, 5).Attr, 0x1E);  // the new row is blank in CurAttr
  EXPECT_EQ(CursorCol(), 1);
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(Row(5, 9, 1), " ");  // nothing outside the viewport changed
  EXPECT_EQ(CellAt(8, 4).Attr, 7);
}

// On a screen where every cell differs, a scroll moves the viewport's cells
// up by one row and touches nothing around it.
TEST_F(Console, AScrollMovesOnlyTheViewport) {
  auto cellFor = [](int col, int row) {
    return pc::Cell{static_cast<std::uint8_t>('!' + (col + 3 * row) % 90), static_cast<std::uint8_t>(1 + row)};
  };
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) CellAt(col, row) = cellFor(col, row);
  SetView(21, 6, 30, 9);  // columns 20 to 29, rows 5 to 8 (0-based)
  CurAttr = 0x4F;
  MoveCursor(10, 4);
  WriteText("\n");
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) {
      const bool inside = col >= 20 && col <= 29 && row >= 5 && row <= 8;
      pc::Cell expected = !inside ? cellFor(col, row) : row < 8 ? cellFor(col, row + 1) : pc::Cell{' ', 0x4F};
      ASSERT_EQ(CellAt(col, row), expected) << "column " << col << ", row " << row;
    }
  EXPECT_EQ(CursorRow(), 4);
}

TEST_F(Console, ControlCharacters) {
  SetView(1, 1, 10, 3);
  WriteText("abc\rX");
  EXPECT_EQ(Row(1, 1, 3), "Xbc");
  WriteText("\nY");  // LF keeps the column
  EXPECT_EQ(Row(2, 2, 1), "Y");
  MoveCursor(1, 3);
  WriteText("\b\bZ");  // BS stops at the edge and erases nothing
  EXPECT_EQ(Row(3, 1, 1), "Z");
  WriteText("\a");
  EXPECT_EQ(backend.EventsOf(ScriptBackend::EventKind::Bell).size(), 1u);
  EXPECT_EQ(CursorCol(), 2);  // BEL writes nothing
  WriteNumber(-305);
  EXPECT_EQ(Row(3, 1, 5), "Z-305");
}

TEST_F(Console, SetViewRefusesBadRectangles) {
  SetView(5, 5, 20, 10);
  for (auto [x1, y1, x2, y2] : std::vector<std::array<std::uint8_t, 4>>{
           {6, 5, 5, 10}, {5, 6, 20, 5}, {0, 5, 20, 10}, {5, 0, 20, 10}, {5, 5, 81, 10}, {5, 5, 20, 26}}) {
    MoveCursor(3, 3);
    SetView(x1, y1, x2, y2);
    EXPECT_EQ(ViewMin.Col, 4);
    EXPECT_EQ(ViewMax.Row, 9);
    EXPECT_EQ(CursorCol(), 3);  // a refused rectangle leaves the cursor too
  }
  SetView(1, 1, 80, 25);
  EXPECT_EQ(CursorCol(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(Console, CursorMovesOutsideTheViewportAreIgnored) {
  SetView(5, 5, 8, 8);
  MoveCursor(2, 3);
  for (auto [c, r] : std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {5, 1}, {1, 5}}) {
    MoveCursor(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(r));
    EXPECT_EQ(CursorCol(), 2);
    EXPECT_EQ(CursorRow(), 3);
  }
}

TEST_F(Console, ClearToLineEndAndForeground) {
  SetView(1, 1, 10, 2);
  WriteText("abcdefghij");
  MoveCursor(4, 1);
  CurAttr = 0x70;
  ClearToLineEnd();
  EXPECT_EQ(Row(1, 1, 10), "abc       ");
  EXPECT_EQ(CellAt(9, 0).Attr, 0x70);
  EXPECT_EQ(CursorCol(), 4);
  SetForeground(6);
  EXPECT_EQ(CurAttr, 0x76);
  SetForeground(20);  // above 15: blink and the low four bits
  EXPECT_EQ(CurAttr, 0xF4);
  RestoreStartAttr();
  EXPECT_EQ(CurAttr, 7);
}

TEST_F(Console, ReadLineEditingKeys) {
  struct LineCase {
    std::vector<pc::PcKey> Keys;
    std::size_t Max;
    std::string Line;
  };
  std::vector<LineCase> cases = {
      {harness::Answers({"abc"}), 5, "abc"},
      {harness::Answers({"abcdefg"}), 5, "abcde"},
      {{Ch('a'), Ch('b'), Ch(8), Ch('c'), KeyEnter}, 5, "ac"},
      {{Ch('a'), Ch('b'), Ch(19), KeyEnter}, 5, "a"},  // Ctrl-S erases too
      {{Ch('a'), Ch('b'), Ch(27), Ch('z'), KeyEnter}, 5, "z"},
      {{Ch('a'), Ch('b'), Ch(1), KeyEnter}, 5, ""},  // Ctrl-A erases all
      {{Ch(9), script::KeyUp, Ch('x'), script::Alt('x'), KeyEnter}, 5, "x"},
  };
  for (const auto& c : cases) {
    Keys(c.Keys);
    EXPECT_EQ(ReadLine(c.Max), c.Line);
  }
}

TEST_F(Console, ReadLineCopiesFromThePreviousLine) {
  Keys(harness::Answers({"ACGT"}));
  ReadLine(5);
  Keys({Ch('x'), Ch(4), KeyEnter});  // Ctrl-D: one further character
  EXPECT_EQ(ReadLine(5), "xC");
  Keys({Ch(6), KeyEnter});  // Ctrl-F: all further characters
  EXPECT_EQ(ReadLine(5), "xC");
  Keys(harness::Answers({"ACGT"}));
  ReadLine(5);
  Keys({Ch(6), KeyEnter});
  EXPECT_EQ(ReadLine(5), "ACGT");
}

TEST_F(Console, KeyboardLineHoldsAtMost126Characters) {
  Keys(harness::Answers({std::string(300, 'a') + "b"}));
  EXPECT_EQ(ReadLine(255), std::string(126, 'a'));
}

TEST_F(Console, EchoAndEraseOnScreen) {
  SetView(1, 1, 10, 3);
  Keys({Ch('a'), Ch('b'), Ch(8), KeyEnter});
  ReadLine(5);
  EXPECT_EQ(Row(1, 1, 3), "a  ");
  EXPECT_EQ(CursorRow(), 2);  // Enter echoes CR LF
  EXPECT_EQ(CursorCol(), 1);
}

TEST_F(Console, ReadCharGivesTheFirstCharacterOr13) {
  Keys(harness::Answers({"AB", ""}));
  EXPECT_EQ(ReadChar(), 'A');
  EXPECT_EQ(ReadChar(), 13);
}

TEST_F(Console, ExtendedKeysGiveZeroThenTheScanCode) {
  Keys({script::KeyUp, Ch('a')});
  EXPECT_EQ(ReadKeyCode(), 0);
  EXPECT_EQ(ReadKeyCode(), 72);
  EXPECT_EQ(ReadKeyCode(), 'a');
}

TEST_F(Console, TonesAndWaits) {
  StartTone(18);
  StartTone(500);
  StopTone();
  WaitMs(0);
  WaitMs(100);
  const auto tones = backend.EventsOf(ScriptBackend::EventKind::StartTone);
  ASSERT_EQ(tones.size(), 1u);  // the speaker's timer cannot make 18 Hz
  EXPECT_EQ(tones[0].Hz, 500);
  EXPECT_EQ(backend.EventsOf(ScriptBackend::EventKind::StopTone).size(), 1u);
  EXPECT_TRUE(backend.EventsOf(ScriptBackend::EventKind::Bell).empty());
  auto sleeps = backend.EventsOf(ScriptBackend::EventKind::Sleep);
  ASSERT_EQ(sleeps.size(), 1u);
  EXPECT_EQ(sleeps[0].Ms, 100);
}

}  // namespace
