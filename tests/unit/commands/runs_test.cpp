// Runs of one base heard as runs: reading a sequence aloud and hearing two
// typings' differences say a run of at least the least run (4 unless
// asked) as the base and its count, and a shorter one base by base.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "commands/check/hear.h"
#include "commands/readback/readback.h"
#include "linescript.h"

namespace {

using script::ScriptLineConsole;
using Words = std::vector<std::string>;

struct RunCase {
  const char* Name;
  std::string Cells;
  std::int32_t Runs;
  Words Spoken;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.Name; }

class ReadRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(ReadRuns, AreSaidAsTheBaseAndItsCount) {
  const RunCase& c = GetParam();
  ScriptLineConsole console;
  EXPECT_EQ(readback::ReadAloud(c.Cells, {.Runs = c.Runs}, console).ExitCode, 0);
  EXPECT_EQ(console.Spoken(), c.Spoken);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadRuns,
    ::testing::Values(
        RunCase{"OneShortOfTheLeast", "CAAAG", 4, {"1", "C", "A", "A", "A", "G"}},
        RunCase{"TheLeast", "CAAAAG", 4, {"1", "C", "A", "4 times", "G"}},
        RunCase{"OneMore", "CAAAAAG", 4, {"1", "C", "A", "5 times", "G"}},
        RunCase{"AtTheEnd", "GTTTT", 4, {"1", "G", "T", "4 times"}},
        RunCase{"LettersInEitherCaseSoundAlike", "aAaAc", 4, {"1", "a", "4 times", "c"}},
        RunCase{"AnotherLeast", "CCGGG", 3, {"1", "C", "C", "G", "3 times"}},
        RunCase{"Never", "AAAAAA", 0, {"1", "A", "A", "A", "A", "A", "A"}},
        // Blanks are pauses, never a run.
        RunCase{"Blanks", "A    C", 4, {"1", "A", "C"}},
        // A run stops at the group's end: the next group starts with its position.
        RunCase{"AcrossGroups", "GGGGGGAAAAAA", 4, {"1", "G", "6 times", "A", "4 times", "11", "A", "A"}}),
    [](const ::testing::TestParamInfo<RunCase>& param) { return std::string(param.param.Name); });

TEST(ReadRuns, TheRunIsMarkedWhileItIsSaid) {
  ScriptLineConsole console;
  readback::ReadAloud("CAAAAG", {}, console);
  EXPECT_NE(console.Output.find("\r    1 C[AAAA]G"), std::string::npos) << console.Output;
  EXPECT_TRUE(console.Output.ends_with("Last position heard: 6\r\n"));
}

// A key acts after the run: Left goes back to the start of its group.
TEST(ReadRuns, KeysActAfterTheRun) {
  ScriptLineConsole console;
  console.RunMs = 100;
  // The position, C, then the run's base: Left arrives while the base is said.
  console.Keys.push_back({250, script::KeyLeft});
  readback::ReadAloud("CAAAAG", {}, console);
  EXPECT_EQ(console.Spoken(), (Words{"1", "C", "A", "4 times", "1", "C", "A", "4 times", "G"}));
}

TEST(HearRuns, EachSidesRunsAsTheBaseAndItsCount) {
  ScriptLineConsole console;
  const std::vector<check::Difference> differences = {{3, 3, "AAAAA", "AAA"}, {9, 7, "TTTT", ""}};
  readback::ReadOptions voice;
  EXPECT_EQ(check::HearDifferences(differences, voice, console).ExitCode, 0);
  EXPECT_EQ(console.Spoken(), (Words{"3", "A", "5 times", "A", "A", "A", "9", "T", "4 times", "00"}));
  EXPECT_NE(console.Output.find("3 3 [AAAAA] AAA"), std::string::npos) << console.Output;
  voice.Runs = 0;
  ScriptLineConsole never;
  check::HearDifferences(differences, voice, never);
  EXPECT_EQ(never.Spoken(), (Words{"3", "A", "A", "A", "A", "A", "A", "A", "A", "9", "T", "T", "T", "T", "00"}));
}

}  // namespace
