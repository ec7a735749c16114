// FullRead: its pages, every kind of answer at the page prompt, and the
// replacement of one cell.
#include <gtest/gtest.h>

#include "commands/browse/fullread.h"
#include "editor/editor.h"
#include "harness.h"
#include "screen/windows.h"

namespace {

using script::Alt;
using script::KeyEnter;
using pc::PcKey;
using script::Script;
using script::TypeText;

const std::string Typed = "ACGTACGTACGTAC";  // fourteen bases, LineWidth 4

std::vector<PcKey> Start() { return Script({harness::Answers({"Q", "4", "", ""}), TypeText(Typed)}); }

// Each text typed and ended with Enter.
std::vector<PcKey> Lines(const std::vector<std::string>& lines) {
  std::vector<PcKey> keys;
  for (const std::string& l : lines) {
    auto typed = TypeText(l);
    keys.insert(keys.end(), typed.begin(), typed.end());
    keys.push_back(KeyEnter);
  }
  return keys;
}

// Row r (1 to 19) of the FullRead window's interior.
std::string Row(const pc::Cells& cells, int r) { return harness::RowText(cells, r + 2, 40, 9); }

TEST(FullRead, FirstPageListsTwelveCellsWithSeparators) {
  harness::Run run;
  harness::RunEditor(run, Script({Start(), {Alt('r')}}));
  EXPECT_TRUE(harness::MatchesFixture(run.Backend.Last.Screen, "fullread_first_page"));
  const auto& s = run.Backend.Last.Screen;
  EXPECT_EQ(Row(s, 1), "A:1      ");
  EXPECT_EQ(Row(s, 4), "T:4      ");
  EXPECT_EQ(Row(s, 5), "-------- ");
  EXPECT_EQ(Row(s, 14), "T:12     ");
  EXPECT_EQ(Row(s, 15), "-------- ");
  EXPECT_EQ(Row(s, 16), "-Select- ");
  EXPECT_EQ(Row(s, 17), "#/p/CR/q ");
  EXPECT_EQ(run.Backend.Last.Col, 40);  // the answer is typed on row 18
  EXPECT_EQ(run.Backend.Last.Row, 20);
  EXPECT_EQ(browse::PageStart, 1);
}

struct PageCase {
  const char* Name;
  std::vector<std::string> Lines;  // answers, and the replacement's answer after a number
  std::int16_t Page;               // the page listed at the next prompt
  int Ticks;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.Name; }

class Pages : public ::testing::TestWithParam<PageCase> {};

TEST_P(Pages, AnswerLeadsToPage) {
  const PageCase& c = GetParam();
  harness::Run run;
  harness::RunEditor(run, Script({Start(), {Alt('r')}, Lines(c.Lines)}));
  EXPECT_EQ(browse::PageStart, c.Page);
  std::string first = harness::RowText(run.Backend.Last.Screen, 3, 41, 8);
  EXPECT_EQ(first.substr(0, 1 + std::to_string(c.Page).size()), ":" + std::to_string(c.Page));
  EXPECT_EQ(harness::Ticks(run.Backend), c.Ticks);
  EXPECT_EQ(screen::WindowCount, 6);  // the page prompt, no dialog left open
  EXPECT_EQ(screen::TopWindow->Title, "FullRead");
}

INSTANTIATE_TEST_SUITE_P(
    Table, Pages,
    ::testing::Values(
        PageCase{"EnterIsTheNextPage", {""}, 13, 0}, PageCase{"AndTheOneAfter", {"", ""}, 25, 0},
        PageCase{"BackOnTheFirstPageStays", {"p"}, 1, 0}, PageCase{"BackFromTheSecond", {"", "p"}, 1, 0},
        PageCase{"BackFromTheThird", {"", "", "p"}, 13, 0},
        PageCase{"UpperCasePIsNothing", {"", "P"}, 13, 0}, PageCase{"UpperCaseQIsNothing", {"", "Q"}, 13, 0},
        PageCase{"QAndBlankIsNothing", {"", "q "}, 13, 0}, PageCase{"LetterIsNothing", {"", "x"}, 13, 0},
        PageCase{"Twelve", {"12", ""}, 1, 0}, PageCase{"Thirteen", {"13", ""}, 13, 0},
        PageCase{"TwentyFiveListsTheCellsBefore", {"25", ""}, 13, 0},
        PageCase{"TwentySix", {"26", ""}, 25, 0}, PageCase{"Hundred", {"100", ""}, 85, 0},
        PageCase{"LeadingBlanksSkipped", {" 25", ""}, 13, 0},
        PageCase{"SixCharactersCountAsFive", {"00025x", ""}, 13, 0},
        PageCase{"SixDigitsCutToAnotherNumber", {"000013", ""}, 1, 0},
        // The number's low sixteen bits name the cell, as everywhere in the editor.
        PageCase{"LowSixteenBits", {"65549", ""}, 13, 0},
        PageCase{"ZeroRefused", {"", "0"}, 13, 1}, PageCase{"NegativeRefused", {"", "-1"}, 13, 1},
        PageCase{"PastTheBufferRefused", {"", "10001"}, 13, 1},
        PageCase{"CutToPastTheBufferRefused", {"", "123456"}, 13, 1},
        PageCase{"TurnsNegativeRefused", {"", "40000"}, 13, 1},
        PageCase{"HexadecimalMinusOneRefused", {"", "$FFFF"}, 13, 1}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST(FullRead, PagingForwardStopsAtTheLastCell) {
  harness::Run run;
  run.Backend.KeepFrames = false;
  std::vector<std::string> lines = {"10000", "Z"};  // then the page 9229 is listed
  lines.insert(lines.end(), 70, "");
  harness::RunEditor(run, Script({Start(), {Alt('r')}, Lines(lines)}));
  EXPECT_EQ(browse::PageStart, 9997);
  EXPECT_EQ(core::SeqBuffer[9999], 'Z');
  const auto& s = run.Backend.Last.Screen;
  EXPECT_EQ(Row(s, 1), " :9997   ");
  EXPECT_EQ(Row(s, 4), "Z:10000  ");
  EXPECT_EQ(Row(s, 6), " :10001  ");
  EXPECT_EQ(Row(s, 14), " :10008  ");
  EXPECT_EQ(harness::Ticks(run.Backend), 0);
}

TEST(FullRead, ReplacementDialogShowsTheCell) {
  harness::Run run;
  harness::RunEditor(run, Script({Start(), {Alt('r')}, Lines({"7"})}));
  EXPECT_TRUE(harness::MatchesFixture(run.Backend.Last.Screen, "fullread_replace"));
  EXPECT_EQ(screen::TopWindow->Title, "Base");
  EXPECT_EQ(browse::BaseNumber, 7);
}

struct ReplaceCase {
  const char* Name;
  std::string Answer;
  std::uint8_t Cell;  // cell 7, a G before
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.Name; }

class Replacing : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(Replacing, StoresTheFirstCharacterTyped) {
  harness::Run before;
  harness::RunEditor(before, Start());
  harness::Run run;
  harness::RunEditor(run, Script({Start(), {Alt('r')}, Lines({"7", GetParam().Answer, "q"})}));
  EXPECT_EQ(core::SeqBuffer[6], GetParam().Cell);
  EXPECT_EQ(core::CurPos, 15);
  EXPECT_EQ(core::EndPos, 15);
  EXPECT_EQ(screen::WindowCount, 5);
  EXPECT_EQ(harness::Ticks(run.Backend), 0);
  // Both windows closed, and the Sequence window still shows what was typed.
  EXPECT_EQ(run.Backend.Last.Screen, before.Backend.Last.Screen);
  EXPECT_EQ(run.Backend.Last.Col, before.Backend.Last.Col);
  EXPECT_EQ(run.Backend.Last.Row, before.Backend.Last.Row);
}

INSTANTIATE_TEST_SUITE_P(Table, Replacing,
                         ::testing::Values(ReplaceCase{"EnterAloneKeeps", "", 'G'},
                                           ReplaceCase{"FirstOfTwo", "AB", 'A'},
                                           ReplaceCase{"Blank", " ", ' '},
                                           ReplaceCase{"Lowercase", "t", 't'},
                                           ReplaceCase{"HighCharacter", "\xDB", 0xDB}),
                         [](const auto& param) { return std::string(param.param.Name); });

// Only the first five columns of the answer row are blanked: the rest of a
// longer answer stays until a later answer covers it.
TEST(FullRead, AnswerRowBlanksFiveColumns) {
  harness::Run run;
  harness::RunEditor(run, Script({Start(), {Alt('r')}, Lines({"abcdefg"})}));
  EXPECT_EQ(Row(run.Backend.Last.Screen, 18), "     fg  ");
  EXPECT_EQ(browse::SelectText, "abcde");
  EXPECT_EQ(browse::PageStart, 1);
}

TEST(FullRead, QuitLeavesAtOnceFromAnyPage) {
  harness::Run run;
  harness::RunEditor(run, Script({Start(), {Alt('r')}, Lines({"", "", "q"}), TypeText("G")}));
  EXPECT_EQ(screen::WindowCount, 5);
  EXPECT_EQ(core::SeqBuffer[14], 'G');  // the next key was a command again
}

}  // namespace
