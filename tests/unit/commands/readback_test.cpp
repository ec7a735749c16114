// Reading a sequence aloud, on a scripted console: what the speech program is
// asked to say, in which order, and how the keys move the reading.
#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "commands/readback/readback.h"
#include "linescript.h"

namespace {

using script::ScriptLineConsole;
using Words = std::vector<std::string>;

// 25 bases, each cell told apart: A to Y.
const std::string Cells = "ABCDEFGHIJKLMNOPQRSTUVWXY";

// The position, then the cells from..to, as the speech program hears them.
Words Group(int position, int from, int to) {
  Words w{std::to_string(position)};
  for (int p = from; p <= to; ++p) w.push_back(std::string(1, Cells[static_cast<std::size_t>(p - 1)]));
  return w;
}
Words Join(std::initializer_list<Words> parts) {
  Words all;
  for (const Words& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

int Read(ScriptLineConsole& console, readback::ReadOptions options = {}, const std::string& cells = Cells) {
  return readback::ReadAloud(cells, options, console).ExitCode;
}

TEST(ReadAloud, EachGroupsPositionBeforeItsBasesWithTheEditorsSwitches) {
  ScriptLineConsole console;
  EXPECT_EQ(Read(console), 0);
  EXPECT_EQ(console.Spoken(), Join({Group(1, 1, 10), Group(11, 11, 20), Group(21, 21, 25)}));
  EXPECT_EQ(console.Runs[0], (Words{"PLAYMODL", "/V100", "/R25", "/S", "1"}));
  EXPECT_EQ(console.Runs[1], (Words{"PLAYMODL", "/V100", "/R25", "/S", "A"}));
  EXPECT_NE(console.Output.find("   11 KLMNOPQRST\r\n"), std::string::npos);
  EXPECT_TRUE(console.Output.ends_with("Last position heard: 25\r\n"));
}

TEST(ReadAloud, SpeedAndVolumeReachThePlayerAsGiven) {
  ScriptLineConsole console;
  Read(console, {.SpeedText = "255", .VolumeText = "7"});
  EXPECT_EQ(console.Runs[3], (Words{"PLAYMODL", "/V7", "/R255", "/S", "C"}));
}

struct GroupCase {
  const char* Name;
  readback::ReadOptions Options;
  Words Expected;
};

class Groups : public ::testing::TestWithParam<GroupCase> {};

TEST_P(Groups, AlignAsTheFilesLinesWould) {
  ScriptLineConsole console;
  EXPECT_EQ(Read(console, GetParam().Options), 0);
  EXPECT_EQ(console.Spoken(), GetParam().Expected);
}

Words EveryOneAlone() {
  Words w;
  for (int p = 1; p <= 25; ++p) w = Join({w, Group(p, p, p)});
  return w;
}

INSTANTIATE_TEST_SUITE_P(
    ReadAloud, Groups,
    ::testing::Values(GroupCase{"FromInsideAGroup", {.From = 12}, Join({Group(12, 12, 20), Group(21, 21, 25)})},
                      GroupCase{"FromTheLastBase", {.From = 25}, Group(25, 25, 25)},
                      GroupCase{"GroupsOfOne", {.Group = 1}, EveryOneAlone()},
                      GroupCase{"GroupsOfSixty", {.Group = 60}, Group(1, 1, 25)}),
    [](const ::testing::TestParamInfo<GroupCase>& param) { return std::string(param.param.Name); });

TEST(ReadAloud, BlanksAndTheCharactersNeverSpokenArePausesNotRuns) {
  ScriptLineConsole console;
  Read(console, {}, "A C<>|G");
  EXPECT_EQ(console.Spoken(), (Words{"1", "A", "C", "G"}));
  EXPECT_EQ(console.Now, 4 * 250 + 4 * readback::BlankPauseMs + readback::GroupPauseMs);
}

// Keys at times on the console's clock; every run takes 250 ms, so the
// position is spoken over 0-250, base 1 over 250-500, base 2 over 500-750 ...
TEST(ReadAloud, KeysPauseResumeGoBackSkipAndStop) {
  ScriptLineConsole console;
  console.Keys = {
      {600, script::Ch(' ')},        // during base 2: paused after it
      {5000, script::Ch(' ')},       // resumed: base 3 over 5000-5250, 4, 5 over 5500-5750
      {5600, script::KeyLeft},       // during base 5: back to the group's start
      {5600, script::KeyBackspace},  // at its start: the group before (there is none: 1 again)
      {7900, script::KeyRight},      // "1" over 5750-6000, bases 1 to 8 to 8000: the next group
      {8800, script::Ch('q')},       // "11", then bases 11, 12 and 13 over 8750-9000: stop
  };
  EXPECT_EQ(Read(console), 0);
  EXPECT_EQ(console.Spoken(), Join({Group(1, 1, 5), Group(1, 1, 8), Group(11, 11, 13)}));
  EXPECT_NE(console.Output.find("    1 A[B]CDEFGHIJ (paused)"), std::string::npos) << console.Output;
  EXPECT_TRUE(console.Output.ends_with("Last position heard: 13\r\n")) << console.Output;
}

// Keys at their times, and what is heard.
struct KeyCase {
  const char* Name;
  std::deque<ScriptLineConsole::TimedKey> Keys;
  Words Expected;
  friend void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.Name; }
};

class ReadAloudKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ReadAloudKeys, MoveTheReading) {
  ScriptLineConsole console;
  console.Keys = GetParam().Keys;
  EXPECT_EQ(Read(console), 0);
  EXPECT_EQ(console.Spoken(), GetParam().Expected);
}

std::string KeyCaseName(const ::testing::TestParamInfo<KeyCase>& param) { return param.param.Name; }

// A key while the reading rests (paused, or in the pause after a group)
// acts at once, where the reading stands: after the last base heard.
// Paused after base 2 (said over 500-750); the group's pause is over 2750-3150.
INSTANTIATE_TEST_SUITE_P(
    WhileResting, ReadAloudKeys,
    ::testing::Values(KeyCase{"QWhilePaused", {{600, script::Ch(' ')}, {5000, script::Ch('q')}}, Group(1, 1, 2)},
                      KeyCase{"LeftWhilePaused",
                              {{600, script::Ch(' ')}, {5000, script::KeyLeft}},
                              Join({Group(1, 1, 2), Group(1, 1, 10), Group(11, 11, 20), Group(21, 21, 25)})},
                      KeyCase{"QInTheGroupsPause", {{2900, script::Ch('q')}}, Group(1, 1, 10)},
                      KeyCase{"LeftInTheGroupsPause",
                              {{2900, script::KeyLeft}},
                              Join({Group(1, 1, 10), Group(1, 1, 10), Group(11, 11, 20), Group(21, 21, 25)})}),
    KeyCaseName);

// Back from inside a group rereads it from its start; only from its start
// does it go to the group before. Eleven runs and the group's pause take to
// 3150 ms, then "11", and base 13 is said over 3900-4150.
INSTANTIATE_TEST_SUITE_P(
    Back, ReadAloudKeys,
    ::testing::Values(KeyCase{"OnceInsideAGroup",
                              {{4100, script::KeyLeft}, {4600, script::Ch('q')}},
                              Join({Group(1, 1, 10), Group(11, 11, 13), Group(11, 11, 11)})},
                      KeyCase{"AgainAtItsStart",
                              {{4100, script::KeyLeft}, {4100, script::KeyLeft}, {4600, script::Ch(27)}},
                              Join({Group(1, 1, 10), Group(11, 11, 13), Group(1, 1, 1)})}),
    KeyCaseName);

TEST(ReadAloud, RightPastTheLastGroupEndsTheReading) {
  ScriptLineConsole console;
  console.Keys = {{6500, script::KeyRight}};  // while "21" is spoken (6300-6550)
  EXPECT_EQ(Read(console), 0);
  EXPECT_EQ(console.Spoken(), Join({Group(1, 1, 10), Group(11, 11, 20), Words{"21"}}));
}

TEST(ReadAloud, WithoutASpeechProgramItEndsWithOne) {
  ScriptLineConsole console;
  console.CanRun = false;
  EXPECT_EQ(Read(console), 1);
  EXPECT_EQ(console.Output.find("Last position heard"), std::string::npos);
}

// The first run that fails ends the reading there, with the speech program's
// own reason; nothing is claimed heard.
TEST(ReadAloud, ItStopsAtTheFirstFailureOfTheSpeechProgram) {
  struct Case {
    int FailFrom;
    Words Spoken;
    std::string Why;
  };
  const std::vector<Case> cases = {
      {0, {"1"}, "the speech program failed at base 1: PLAYMODL: no sound device"},
      {3, {"1", "A", "B", "C"}, "the speech program failed at base 3: PLAYMODL: no sound device"},
      {11, Join({Group(1, 1, 10), Words{"11"}}), "the speech program failed at base 11: PLAYMODL: no sound device"},
  };
  for (const Case& c : cases) {
    ScriptLineConsole console;
    console.FailFrom = c.FailFrom;
    const readback::ReadEnd end = readback::ReadAloud(Cells, {}, console);
    EXPECT_EQ(end.ExitCode, 1) << c.FailFrom;
    EXPECT_EQ(end.Why, c.Why);
    EXPECT_EQ(console.Spoken(), c.Spoken) << c.FailFrom;
    EXPECT_EQ(console.Output.find("heard"), std::string::npos) << c.FailFrom;
  }
}

}  // namespace
