// The differences between two typings heard, on a scripted console: what the
// speech program is asked to say, the lines shown, and the keys.
#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "commands/check/hear.h"
#include "linescript.h"

namespace {

using script::ScriptLineConsole;
using Words = std::vector<std::string>;

const std::vector<check::Difference> Differences = {
    {3, 3, "G", "T"}, {7, 6, "", "G"}, {12, 11, "AC", "T"}};

bool Hear(ScriptLineConsole& console, readback::ReadOptions voice = {}) {
  return check::HearDifferences(Differences, voice, console).ExitCode == 0;
}

TEST(HearDifferences, ThePositionInTheFirstThenTheFirstsBasesThenTheSeconds) {
  ScriptLineConsole console;
  EXPECT_TRUE(Hear(console, {.SpeedText = "200", .VolumeText = "9"}));
  // A side holding nothing is said as the number zero, which no cell is said as.
  EXPECT_EQ(console.Spoken(), (Words{"3", "G", "T", "7", "00", "G", "12", "A", "C", "T"}));
  EXPECT_EQ(console.Runs[0], (Words{"PLAYMODL", "/V9", "/R200", "/S", "3"}));
  // Each line as the listing has it, the word being spoken marked.
  EXPECT_TRUE(console.Output.starts_with("POS1 POS2 BASES1 BASES2\r\n")) << console.Output;
  for (const char* shown : {"\r[3] 3 G T", "\r3 3 [G] T", "\r3 3 G [T]", "\r3 3 G T\r\n", "\r7 6 [-] G",
                            "\r7 6 - [G]", "\r12 11 A[C] T"})
    EXPECT_NE(console.Output.find(shown), std::string::npos) << shown << " in " << console.Output;
  EXPECT_TRUE(console.Output.ends_with("\r12 11 AC T\r\ndifferences: 3 (4 bases)\r\n")) << console.Output;
  // Every word 250 ms, the blank's pause between the two sides, the group's after each line.
  EXPECT_EQ(console.Now, 10 * 250 + 3 * readback::BlankPauseMs + 3 * readback::GroupPauseMs);
}

// Every run takes 250 ms: "3" over 0-250, G 250-500, the pause, T 750-1000 ...
TEST(HearDifferences, KeysGoToTheNextAndPreviousDifferencePauseAndStop) {
  ScriptLineConsole console;
  console.Keys = {
      {300, script::KeyRight},   // during G: on to the next difference, from its position
      {800, script::KeyLeft},    // "7" over 500-750, "-" over 750-1000: back to the one before
      {1300, script::Ch(' ')},   // "3" over 1000-1250, G over 1250-1500: paused after it
      {2000, script::Ch(' ')},   // resumed: the pause, T, the group's pause to 2900
      {2950, script::Ch('q')},   // during "7": stop after it
  };
  EXPECT_TRUE(Hear(console));
  EXPECT_EQ(console.Spoken(), (Words{"3", "G", "7", "00", "3", "G", "T", "7"}));
  EXPECT_NE(console.Output.find("3 3 [G] T (paused)"), std::string::npos) << console.Output;
  EXPECT_TRUE(console.Output.ends_with("\r7 6 - G\r\ndifferences: 3 (4 bases)\r\n")) << console.Output;
}

TEST(HearDifferences, LeftAtTheFirstHearsItAgainAndRightAtTheLastEnds) {
  ScriptLineConsole console;
  console.Keys = {{100, script::KeyBackspace}, {3400, script::KeyRight}};
  EXPECT_TRUE(Hear(console));
  // "3" again over 250-500 ... the first to 1650, the second to 3050, "12", and A over 3300-3550.
  EXPECT_EQ(console.Spoken(), (Words{"3", "3", "G", "T", "7", "00", "G", "12", "A"}));
  EXPECT_TRUE(console.Output.ends_with("differences: 3 (4 bases)\r\n"));
}

// A key in the pause after a difference acts from the one just heard.
struct PauseCase {
  const char* Name;
  std::deque<ScriptLineConsole::TimedKey> Keys;
  Words Expected;
  friend void PrintTo(const PauseCase& c, std::ostream* out) { *out << c.Name; }
};

class KeysInThePauseAfterADifference : public ::testing::TestWithParam<PauseCase> {};

TEST_P(KeysInThePauseAfterADifference, ActFromTheOneJustHeard) {
  ScriptLineConsole console;
  console.Keys = GetParam().Keys;
  EXPECT_TRUE(Hear(console));
  EXPECT_EQ(console.Spoken(), GetParam().Expected);
}

// The first is heard to 1000 ms and its pause is over 1000-1400; the second
// from there to 2400, its pause over 2400-2800.
INSTANTIATE_TEST_SUITE_P(
    HearDifferences, KeysInThePauseAfterADifference,
    ::testing::Values(PauseCase{"RightGoesToTheNext",
                                {{1100, script::KeyRight}},
                                {"3", "G", "T", "7", "00", "G", "12", "A", "C", "T"}},
                      PauseCase{"LeftGoesToTheOneBefore",
                                {{2500, script::KeyLeft}, {3100, script::Ch('q')}},
                                {"3", "G", "T", "7", "00", "G", "3", "G"}}),
    [](const ::testing::TestParamInfo<PauseCase>& param) { return std::string(param.param.Name); });

// The rest of the listing, after the line being heard.
const std::string Rest = "\r7 6 - G\r\n\r12 11 AC T\r\ndifferences: 3 (4 bases)\r\n";

// Without a speech program, the whole listing is still shown, and why it
// was not heard is told.
TEST(HearDifferences, WithoutASpeechProgramTheWholeListingAndWhy) {
  ScriptLineConsole console;
  console.CanRun = false;
  const readback::ReadEnd end = check::HearDifferences(Differences, {}, console);
  EXPECT_EQ(end.ExitCode, 1);
  EXPECT_EQ(end.Why, "cannot run the speech program PLAYMODL");
  EXPECT_TRUE(console.Output.ends_with("\r3 3 G T\r\n" + Rest)) << console.Output;
}

// A speech program that fails (no sound device) ends the hearing there, with
// its own words, and the rest of the listing is shown, unheard.
TEST(HearDifferences, AFailingSpeechProgramShowsTheRestAndWhy) {
  ScriptLineConsole console;
  console.FailFrom = 3;  // "7", the second difference's position
  const readback::ReadEnd end = check::HearDifferences(Differences, {}, console);
  EXPECT_EQ(end.ExitCode, 1);
  EXPECT_EQ(end.Why, "the speech program failed at the difference at 7: PLAYMODL: no sound device");
  EXPECT_EQ(console.Runs.size(), 4u);
  EXPECT_TRUE(console.Output.ends_with(Rest)) << console.Output;
  EXPECT_EQ(console.Output.find("differences"), console.Output.rfind("differences"));
}

}  // namespace
