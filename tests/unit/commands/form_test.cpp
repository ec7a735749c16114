// The form dialog: its screen, every kind of answer, and how long a choice lasts.
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "harness.h"
#include "screen/windows.h"

namespace {

using harness::DefaultStart;
using script::Alt;
using script::KeyEnter;
using pc::PcKey;
using script::Script;
using script::TypeText;

// Only builds the keys for one dialog; nothing happens until RunEditor plays them. An empty answer
// leaves Enter alone after Alt-F.
std::vector<PcKey> ChooseForm(const std::string& answer) {
  return Script({{Alt('f')}, TypeText(answer), {KeyEnter}});
}

TEST(FormDialog, ShowsItsLinesInTheBaseWindow) {
  harness::Run run;
  // The script stops before Enter, so the last screen still holds the open dialog.
  harness::RunEditor(run, Script({DefaultStart(), {Alt('f')}, TypeText("2")}));
  EXPECT_TRUE(harness::MatchesFixture(run.Backend.Last.Screen, "save_form_dialog"));
  // The cursor waits after the answer typed so far, on row 6 of the interior.
  EXPECT_EQ(run.Backend.Last.Col, 55 + 21);
  EXPECT_EQ(run.Backend.Last.Row, 9 + 5);
}

// Form is the FormText expected after the last answer, not after each one.
struct FormCase {
  const char* Name;
  std::vector<std::string> Answers;  // one dialog per answer, in order
  const char* Form;
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.Name; }

class FormAnswers : public ::testing::TestWithParam<FormCase> {};

// All dialogs of a case are played in one editor run, so a later answer acts on the choice an
// earlier one left.
TEST_P(FormAnswers, OnlyAnExactTwoChoosesPureForm) {
  std::vector<PcKey> keys = DefaultStart();
  for (const std::string& a : GetParam().Answers) {
    auto dialog = ChooseForm(a);
    keys.insert(keys.end(), dialog.begin(), dialog.end());
  }
  harness::Run run;
  harness::RunEditor(run, keys);
  EXPECT_EQ(core::FormText, GetParam().Form);
  // The count is the same after one dialog or two, so a dialog that left its window open would
  // show here.
  EXPECT_EQ(screen::WindowCount, 5);
  EXPECT_EQ(harness::Ticks(run.Backend), 0);
}

// The answer counts as text, not as a number: "02" and " 2" both give "1". Any other answer sets
// "1" rather than keeping the old choice, so "2" followed by Enter alone ends at "1".
INSTANTIATE_TEST_SUITE_P(
    Table, FormAnswers,
    ::testing::Values(FormCase{"Two", {"2"}, "2"}, FormCase{"One", {"1"}, "1"},
                      FormCase{"Three", {"3"}, "1"}, FormCase{"LeadingZero", {"02"}, "1"},
                      FormCase{"LeadingBlank", {" 2"}, "1"}, FormCase{"TrailingBlank", {"2 "}, "1"},
                      FormCase{"Hexadecimal", {"$2"}, "1"},
                      FormCase{"TwoOfSixCut", {"222222"}, "1"},
                      FormCase{"TwoThenOther", {"2", "x"}, "1"},
                      FormCase{"EnterAloneAfterTwo", {"2", ""}, "1"},
                      FormCase{"TwoAgain", {"1", "2"}, "2"}),
    [](const auto& param) { return std::string(param.param.Name); });

// Both runs type the same bases and differ only in the dialog, so any difference in cells or
// cursor comes from opening and closing it.
TEST(FormDialog, LeavesTheScreenAsItFoundIt) {
  harness::Run before;
  harness::RunEditor(before, Script({DefaultStart(), TypeText("ACG")}));
  harness::Run after;
  harness::RunEditor(after, Script({DefaultStart(), TypeText("ACG"), ChooseForm("2")}));
  EXPECT_EQ(after.Backend.Last.Screen, before.Backend.Last.Screen);
  EXPECT_EQ(after.Backend.Last.Col, before.Backend.Last.Col);
  EXPECT_EQ(after.Backend.Last.Row, before.Backend.Last.Row);
}

TEST(FormDialog, ChoiceOutlastsSavesAndIsNotAskedAtStart) {
  harness::Run run;
  // A save with an empty name, then a typed base: the form is unchanged.
  harness::RunEditor(run, Script({DefaultStart(), ChooseForm("2"), {Alt('s'), KeyEnter}, TypeText("A")}));
  EXPECT_EQ(core::FormText, "2");
  // The base reaching the first cell shows that the save prompt had closed and typing went to the
  // sequence again.
  EXPECT_EQ(core::SeqBuffer[0], 'A');
  // FormText is global and still holds "2" here, so the "1" below shows that a new start resets it
  // without the dialog's keys being played.
  harness::Run fresh;
  harness::RunEditor(fresh, DefaultStart());
  EXPECT_EQ(core::FormText, "1");
}

}  // namespace
