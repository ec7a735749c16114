// Settling two typings' differences by a third reading of the source, on a
// scripted console: each difference heard, what the source holds asked for
// and spoken back, the keys, and the cells and last line that come of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/check/resolve.h"
#include "linescript.h"

namespace {

using script::Ch;
using script::ScriptLineConsole;
using Words = std::vector<std::string>;

const std::string First = "ACGTTGCA";
const std::string Second = "ACTTGGCAA";  // 3 3 G -, 6 5 - G, 8 8 - A

const std::vector<check::Difference>& Differences() {
  static const std::vector<check::Difference> differences = check::Compare(First, Second);
  return differences;
}

// Keys typed at the prompts: each far on on the console's clock, so that
// none is taken while a difference is heard.
void TypeAtPrompts(ScriptLineConsole& console, std::initializer_list<pc::PcKey> keys) {
  std::int64_t at = 0;
  for (const pc::PcKey& key : keys) console.Keys.push_back({at += 100'000, key});
}

check::Settling Settle(ScriptLineConsole& console) {
  return check::SettleDifferences(Differences(), {.SpeedText = "200", .VolumeText = "9"}, console);
}

TEST(Resolve, EachDifferenceHeardThenAskedForAndTheAnswerSpokenBack) {
  ASSERT_EQ(Differences().size(), 3u);
  ScriptLineConsole console;
  TypeAtPrompts(console, {Ch('g'), script::KeyEnter, script::KeyEnter, Ch('C'), Ch('x'), script::KeyBackspace,
                          Ch('T'), script::KeyEnter});
  const check::Settling settling = Settle(console);
  ASSERT_TRUE(settling.Answers);
  EXPECT_EQ(*settling.Answers, (Words{"g", "", "CT"}));
  EXPECT_EQ(settling.SpeechWhy, "");
  EXPECT_EQ(console.Spoken(), (Words{"3", "G", "00", "g", "6", "00", "G", "00", "8", "00", "A", "C", "T"}));
  EXPECT_EQ(console.Runs[0], (Words{"PLAYMODL", "/V9", "/R200", "/S", "3"}));
  EXPECT_TRUE(console.Output.starts_with("POS1 POS2 BASES1 BASES2\r\n\r[3] 3 G -")) << console.Output;
  for (const char* shown : {"\r3 3 G -\r\nthe source holds: g\r\n", "\r6 5 - G\r\nthe source holds: \r\n",
                            "\r8 8 - A\r\nthe source holds: Cx\b \bT\r\n"})
    EXPECT_NE(console.Output.find(shown), std::string::npos) << shown << " in " << console.Output;
  EXPECT_EQ(check::SettledCells(First, Differences(), *settling.Answers), "ACgTTGCCTA");
  EXPECT_EQ(check::SettledLine(Differences(), *settling.Answers, "result.txt"),
            "settled 3 differences into result.txt; the source held neither typing at 8");
}

// Left at a prompt goes back to the difference before, heard again, with
// the answer given before standing at its prompt.
TEST(Resolve, LeftGoesBackAndTheAnswerBeforeStands) {
  ScriptLineConsole console;
  TypeAtPrompts(console, {Ch('G'), script::KeyEnter, script::KeyLeft, script::KeyBackspace, Ch('A'),
                          script::KeyEnter, script::KeyEnter, Ch('A'), script::KeyEnter});
  const check::Settling settling = Settle(console);
  ASSERT_TRUE(settling.Answers);
  EXPECT_EQ(*settling.Answers, (Words{"A", "", "A"}));
  EXPECT_EQ(console.Spoken(), (Words{"3", "G", "00", "G", "6", "00", "G", "3", "G", "00", "A", "6", "00", "G", "00",
                                     "8", "00", "A", "A"}));
  EXPECT_NE(console.Output.find("\r3 3 G -\r\nthe source holds: G\b \bA\r\n"), std::string::npos) << console.Output;
  EXPECT_EQ(check::SettledLine(Differences(), *settling.Answers, "r"),
            "settled 3 differences into r; the source held neither typing at 3");
}

// Each run takes 250 ms: "3" over 0-250, G 250-500, the pause, "00" 750-1000.
TEST(Resolve, KeysWhileHearing) {
  ScriptLineConsole console;
  console.Keys = {
      {300, script::KeyRight},  // during G: on to the prompt
      {1'000'000, script::KeyEnter},
      {1'000'100, Ch('t')},     // while "6" is heard: the answer's first base
      {1'000'101, script::KeyEnter},
      {1'000'600, Ch(' ')},     // after "8": paused, then on
      {1'000'700, Ch(' ')},
      {1'001'100, script::KeyLeft},  // while "8" is heard: back to the one before, heard again
      {3'000'000, script::KeyEsc},
  };
  const check::Settling settling = Settle(console);
  EXPECT_FALSE(settling.Answers);
  EXPECT_EQ(console.Spoken(), (Words{"3", "G", "00", "6", "t", "8", "00", "6", "00", "G"}));
  EXPECT_NE(console.Output.find("\r6 5 - G\r\nthe source holds: t\r\n"), std::string::npos) << console.Output;
  EXPECT_NE(console.Output.find("(paused)"), std::string::npos) << console.Output;
  EXPECT_TRUE(console.Output.ends_with("the source holds: t\r\n")) << console.Output;
}

TEST(Resolve, QStopsAtThePromptOrWhileHearing) {
  for (const std::int64_t at : {std::int64_t{100}, std::int64_t{1'000'000}}) {
    ScriptLineConsole console;
    console.Keys = {{at, Ch('q')}};
    EXPECT_FALSE(Settle(console).Answers) << at;
  }
}

// Without a speech program, or with one that fails, the differences are
// shown and asked for all the same, unheard, and why is told.
TEST(Resolve, WithoutSpeechEachIsStillAskedFor) {
  ScriptLineConsole console;
  console.FailFrom = 4;  // "6", the second difference's position
  TypeAtPrompts(console, {script::KeyEnter, script::KeyEnter, script::KeyEnter});
  const check::Settling settling = Settle(console);
  ASSERT_TRUE(settling.Answers);
  EXPECT_EQ(*settling.Answers, (Words{"", "", ""}));
  EXPECT_EQ(console.Runs.size(), 5u);
  EXPECT_EQ(settling.SpeechWhy, "the speech program failed at the difference at 6: PLAYMODL: no sound device");
  EXPECT_NE(console.Output.find("\r8 8 - A\r\nthe source holds: \r\n"), std::string::npos) << console.Output;

  ScriptLineConsole none;
  none.CanRun = false;
  TypeAtPrompts(none, {Ch('A'), script::KeyEnter, script::KeyEnter, script::KeyEnter});
  const check::Settling unheard = Settle(none);
  ASSERT_TRUE(unheard.Answers);
  EXPECT_EQ(*unheard.Answers, (Words{"A", "", ""}));
  EXPECT_EQ(unheard.SpeechWhy, "cannot run the speech program PLAYMODL");
}

}  // namespace
