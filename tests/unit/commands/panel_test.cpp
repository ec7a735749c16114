// The Base panel, the letter pictures and the logo.
#include <gtest/gtest.h>

#include "commands/panel/basepanel.h"
#include "commands/startup/logo.h"
#include "editor/editor.h"
#include "harness.h"
#include "screen/windows.h"

namespace {

// "12b 3= 3b" is twelve blanks, three equals signs and three blanks.
std::string Runs(const std::string& runs) {
  std::string out;
  std::size_t i = 0;
  while (i < runs.size()) {
    std::size_t used = 0;
    // stoi stops at the first character that is not a digit and sets used to the digits read. For
    // "12b 3= 3b" it gives 12 with used at 2, which leaves i on the b.
    int n = std::stoi(runs.substr(i), &used);
    i += used;
    out += std::string(static_cast<std::size_t>(n), runs[i] == 'b' ? ' ' : '=');
    // Passes the mark and the blank after it. The last run has no blank, so i ends one past the
    // length, which is why the loop tests with less-than.
    i += 2;
  }
  return out;
}

// The letters as runs, line by line, A G C T.
const char* const GlyphRuns[4][6] = {
    {"12b 3= 3b", "10b 2= 1b 2= 3b", "9b 2= 2b 2= 3b", "8b 7= 3b", "7b 2= 4b 2= 3b", "5b 5= 2b 4= 2b"},
    {"9b 6= 3b", "8b 2= 8b", "7b 2= 9b", "6b 2= 2b 6= 2b", "5b 2= 4b 1= 1b 2= 3b", "5b 7= 1b 2= 3b"},
    {"9b 6= 3b", "8b 2= 8b", "7b 2= 9b", "6b 2= 10b", "5b 2= 11b", "5b 10= 3b"},
    {"8b 10=", "11b 2= 5b", "10b 2= 6b", "9b 2= 7b", "8b 2= 8b", "7b 2= 9b"},
};

// The expected pictures are written as run lengths because blanks are hard to count by eye. The
// runs of a line add up to 18, as in 12 + 3 + 3.
TEST(Pictures, LettersMatchTheirRuns) {
  for (int g = 0; g < 4; ++g)
    for (int l = 0; l < 6; ++l) EXPECT_EQ(panel::BaseGlyphs[g][l], Runs(GlyphRuns[g][l])) << g << l;
  const auto& G = panel::BaseGlyphs[1];
  const auto& C = panel::BaseGlyphs[2];
  const auto& T = panel::BaseGlyphs[3];
  for (int l = 0; l < 3; ++l) EXPECT_EQ(C[l], G[l]);
  EXPECT_EQ(T[4], G[1]);
  EXPECT_EQ(T[5], G[2]);
}

TEST(Pictures, LogoIsTheLettersAfter18Blanks) {
  const char* logoRuns[25] = {
      "36b", "30b 3= 3b", "28b 2= 1b 2= 3b", "27b 2= 2b 2= 3b", "26b 7= 3b", "25b 2= 4b 2= 3b",
      "23b 5= 2b 4= 2b", "27b 6= 3b", "26b 2= 8b", "25b 2= 9b", "24b 2= 2b 6= 2b",
      "23b 2= 4b 1= 1b 2= 3b", "23b 7= 1b 2= 3b", "27b 6= 3b", "26b 2= 8b", "25b 2= 9b",
      "24b 2= 10b", "23b 2= 11b", "23b 10= 3b", "26b 10=", "29b 2= 5b", "28b 2= 6b", "27b 2= 7b",
      "26b 2= 8b", "25b 2= 9b"};
  for (int k = 0; k < 25; ++k) EXPECT_EQ(startup::LogoLines[k], Runs(logoRuns[k])) << k + 1;
  for (int k = 1; k < 25; ++k)
    EXPECT_EQ(startup::LogoLines[k], std::string(18, ' ') + std::string(panel::BaseGlyphs[(k - 1) / 6][(k - 1) % 6]));
}

TEST(Pictures, StartUpTextsHaveTheirLengths) {
  EXPECT_EQ(startup::WelcomeLines[0], std::string(23, ' '));
  for (auto line : startup::WelcomeLines) EXPECT_EQ(line.size(), 23u);
  EXPECT_EQ(startup::CreditTexts[0].size(), 24u);
  EXPECT_EQ(startup::CreditTexts[1].size(), 24u);
  EXPECT_EQ(startup::CreditTexts[2].size(), 23u);
}

class BasePanel : public ::testing::Test {
 protected:
  // The screen must be fresh before the window opens on it. Speech is set to Y because with Q
  // ShowBase sleeps.
  void SetUp() override {
    harness::FreshScreen(backend);
    core::SpeakText.assign(1, 'Y');  // the plain assignment trips a false -Wrestrict in GCC 12
    panel::OpenBaseWindow();
  }
  // Interior row r (1 to 9) of the Base window.
  std::string Interior(int r) { return harness::RowText(screen::ScreenCells, 8 + r, 55, 24); }
  script::ScriptBackend backend;
};

// Up to four characters, sign included, end in column 14 of the row; 10000 is one longer and grows
// to the right, so its last digit is in column 15. The letter x has no picture, which leaves the
// other rows blank.
TEST_F(BasePanel, ReadoutPlacesThePosition) {
  struct Case {
    std::int16_t Pos;
    const char* Row;
  };
  for (const Case& c : std::vector<Case>{{7, "             7 "}, {123, "           123 "},
                                         {1234, "          1234 "}, {10000, "          10000 "},
                                         {-3, "            -3 "}}) {
    // Without this, what the previous case left on the panel could be taken for this one's output.
    screen::ClearView();
    core::CurPos = c.Pos;
    panel::ShowBase('x');
    std::string expected = c.Row;
    EXPECT_EQ(Interior(1), expected + std::string(24 - expected.size(), ' ')) << c.Pos;
    for (int r = 2; r <= 9; ++r) EXPECT_EQ(Interior(r), std::string(24, ' '));
  }
}

TEST_F(BasePanel, PicturesForBothCasesOfTheFourLetters) {
  const std::string letters = "AGCT";
  for (int g = 0; g < 4; ++g) {
    // In ASCII a small letter is its capital plus 32: A is 65 and a is 97.
    for (char ch : {letters[g], static_cast<char>(letters[g] + 32)}) {
      screen::ClearView();
      core::CurPos = 12;
      panel::ShowBase(static_cast<std::uint8_t>(ch));
      EXPECT_EQ(Interior(2), std::string(24, ' '));
      // A picture fills rows 3 to 8, and its 18 columns with six blanks make up the 24 that
      // Interior reads.
      for (int l = 0; l < 6; ++l)
        EXPECT_EQ(Interior(3 + l), std::string(panel::BaseGlyphs[g][l]) + "      ") << ch << l;
      EXPECT_EQ(screen::CellAt(60, 12).Attr, 2);
      EXPECT_EQ(screen::CursorRow(), 9);
    }
  }
  // Other characters, among them a digit, punctuation and a byte above ASCII, leave the picture's
  // rows blank.
  for (char ch : std::string("XuN1.*\x82")) {
    screen::ClearView();
    panel::ShowBase(static_cast<std::uint8_t>(ch));
    for (int r = 3; r <= 8; ++r) EXPECT_EQ(Interior(r), std::string(24, ' ')) << ch;
  }
}

// The setting is compared exactly: Q gives one pause of 100 ms, while a small q gives none, just
// like Y.
TEST_F(BasePanel, PausesOnlyWhenSpeechIsOff) {
  for (const char* speak : {"Y", "q", "Q"}) {
    // The backend goes on collecting events, so the last round's must go before sleeps are
    // counted.
    backend.Events.clear();
    core::SpeakText = speak;
    panel::ShowBase('A');
    auto sleeps = backend.EventsOf(script::ScriptBackend::EventKind::Sleep);
    if (std::string(speak) == "Q") {
      ASSERT_EQ(sleeps.size(), 1u);
      EXPECT_EQ(sleeps[0].Ms, 100);
    } else {
      EXPECT_TRUE(sleeps.empty()) << speak;
    }
  }
}

TEST(Logo, FillsTheScreenAsTheOptionsAreFirstAsked) {
  harness::Run run;
  harness::RunEditor(run, {});
  // Calling front on an empty list is undefined, so the test has to stop here if nothing was
  // drawn.
  ASSERT_FALSE(run.Backend.Frames.empty());
  EXPECT_TRUE(harness::MatchesFixture(run.Backend.Frames.front().Screen, "logo_with_options"));
}

}  // namespace
