// The options dialog: every answer and what it leaves behind.
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "harness.h"
#include "screen/windows.h"

namespace {

using harness::Answers;
using script::Script;

struct OptionCase {
  std::vector<std::string> Typed;  // Speak, Window, Speed, Volume
  const char* Speak;
  int Width;
  const char* WidthText;
  const char* Speed;
  const char* Volume;
};

// The four answers, each named as typed ("Empty" for Enter alone).
std::string NameOf(const OptionCase& c) {
  std::string name;
  for (const std::string& answer : c.Typed) name += (name.empty() ? "" : "_") + harness::CaseName(answer);
  return name;
}
void PrintTo(const OptionCase& c, std::ostream* os) { *os << NameOf(c); }

class OptionAnswers : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionAnswers, AreRepairedOrKeptAsTyped) {
  const OptionCase& c = GetParam();
  harness::Run run;
  harness::RunEditor(run, Answers(c.Typed));
  EXPECT_EQ(core::SpeakText, c.Speak);
  EXPECT_EQ(core::LineWidth, c.Width);
  EXPECT_EQ(core::WidthText, c.WidthText);
  EXPECT_EQ(core::SpeedText, c.Speed);
  EXPECT_EQ(core::VolumeText, c.Volume);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OptionAnswers,
    ::testing::Values(
        OptionCase{{"", "", "", ""}, "Y", 4, "", "25", "100"},
        OptionCase{{"Q", "60", "255", "1"}, "Q", 60, "60", "255", "1"},
        OptionCase{{"q", "61", "256", "101"}, "Y", 4, "61", "25", "100"},
        OptionCase{{"N", "0", "0", "0"}, "Y", 4, "0", "25", "100"},
        OptionCase{{"Q ", "-5", "-3", "100"}, "Y", 4, "-5", "25", "100"},
        OptionCase{{"", "abc", "25x", "5 0"}, "Y", 4, "abc", "25", "100"},
        OptionCase{{"", "8 ", "", ""}, "Y", 4, "8 ", "25", "100"},      // a trailing blank
        OptionCase{{"", " 8", "", " 50"}, "Y", 8, " 8", "25", " 50"},   // leading blanks skipped
        OptionCase{{"", "$3c", "+50", "$32"}, "Y", 60, "$3c", "+50", "$32"},
        OptionCase{{"", "", "65537", ""}, "Y", 4, "", "65537", "100"},  // counts as 1
        OptionCase{{"", "", "40000", ""}, "Y", 4, "", "25", "100"},     // counts as negative
        OptionCase{{"", "123456", "", ""}, "Y", 4, "12345", "25", "100"},
        OptionCase{{"QQQQQQ", "", "", ""}, "Y", 4, "", "25", "100"}),
    [](const auto& param) { return NameOf(param.param); });

TEST(OptionDialog, AsksAgainWithFixedDefaultLines) {
  harness::Run run;
  harness::RunEditor(run, Script({Answers({"Q", "10", "99", "7"}), {script::Alt('o')}, Answers({"", "", ""})}));
  // Asked again, it shows the same fixed default lines, not the current values.
  EXPECT_EQ(harness::RowText(run.Backend.Last.Screen, 9, 55, 20), "Default Speak  =   Y");
  EXPECT_EQ(harness::RowText(run.Backend.Last.Screen, 10, 55, 20), "Default Window =   4");
  EXPECT_EQ(harness::RowText(run.Backend.Last.Screen, 16, 55, 20), "Assign  Volume ==>  ");
  EXPECT_EQ(run.Backend.Last.Col, 75);
  harness::RunEditor(run, Script({Answers({"Q", "10", "99", "7"}), {script::Alt('o')}, Answers({"", "", "", ""})}));
  EXPECT_EQ(core::SpeakText, "Y");  // an empty answer is the default, not the previous value
  EXPECT_EQ(core::LineWidth, 4);
  EXPECT_EQ(core::SpeedText, "25");
  EXPECT_EQ(core::VolumeText, "100");
  EXPECT_EQ(screen::WindowCount, 5);
}

// Long answers run past the interior's edge, wrap, and finally scroll the window.
TEST(OptionDialog, LongAnswersWrapAndScroll) {
  harness::Run run;
  harness::RunEditor(run, Script({Answers({"YYYYYYYY", "44444444", "22222222"})}));
  const auto& s = run.Backend.Last.Screen;
  // The speed answer wraps on the bottom row and its line end scrolls again:
  // the contents have moved up two rows.
  EXPECT_EQ(harness::RowText(s, 9, 55, 24), "Default Speed  =  25    ");
  EXPECT_EQ(harness::RowText(s, 11, 55, 24), "Toggle  Speak  ==>  YYYY");
  EXPECT_EQ(harness::RowText(s, 12, 55, 24), "YYYY                    ");
  EXPECT_EQ(harness::RowText(s, 13, 55, 24), "Assign  Window ==>  4444");
  EXPECT_EQ(harness::RowText(s, 15, 55, 24), "Assign  Speed  ==>  2222");
  EXPECT_EQ(harness::RowText(s, 16, 55, 24), "2222                    ");
  EXPECT_EQ(harness::RowText(s, 17, 55, 24), "Assign  Volume ==>      ");
}

}  // namespace
