// The whole screen at the first command after start-up, cell for cell.
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "harness.h"
#include "screen/windows.h"

namespace {

using harness::Answers;
using harness::MatchesFixture;

struct StartCase {
  const char* Fixture;
  // Answers to the start-up questions in order; the second is the line width, and an empty one
  // takes the default.
  std::vector<std::string> Options;
  int Width;
};

// GoogleTest finds this by argument-dependent lookup, so a failure names the fixture instead of
// dumping raw bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.Fixture; }

class StartScreen : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartScreen, MatchesPicture) {
  harness::Run run;
  harness::RunEditor(run, Answers(GetParam().Options));
  // The keys run out after the last answer, so the editor must still be waiting for a command.
  ASSERT_FALSE(run.Finished);
  EXPECT_EQ(core::LineWidth, GetParam().Width);
  EXPECT_EQ(screen::WindowCount, 5);
  EXPECT_TRUE(MatchesFixture(run.Backend.Last.Screen, GetParam().Fixture));
  // The cursor waits in the Sequence window's top-left cell.
  EXPECT_EQ(run.Backend.Last.Col, 8);
  EXPECT_EQ(run.Backend.Last.Row, 3);
}

// Fixture names double as test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Widths, StartScreen,
                         ::testing::Values(StartCase{"start_default", {"", "", "", ""}, 4},
                                           StartCase{"start_width60", {"", "60", "", ""}, 60},
                                           StartCase{"start_width1", {"", "1", "", ""}, 1}),
                         [](const auto& param) { return std::string(param.param.Fixture); });

}  // namespace
