// A second typing checked as it is typed, in the whole editor: the speech
// runs and sounds after each base, the screen as without the check, and the
// line that counts the differences at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "commands/check/verify.h"
#include "editor/editor.h"
#include "harness.h"

namespace {

using script::KeyEnter;
using script::KeyEsc;
using script::KeyLeft;
using script::Script;
using script::TypeText;
using Kind = script::ScriptBackend::EventKind;
using Heard = std::vector<std::string>;

// The editor checking against a first typing for the run of one test.
struct Verifying {
  explicit Verifying(std::string first) { check::StartVerifying(std::move(first)); }
  ~Verifying() { check::StopVerifying(); }
};

// What the editor did from the first base typed on, screens and key reads
// left out: "say X" for a speech run (the word after /S), "tone HZ", "wait MS", "off", "bell".
Heard HeardAfter(const script::ScriptBackend& backend, std::uint8_t firstBase) {
  Heard heard;
  bool typing = false;
  for (const auto& e : backend.Events) {
    if (e.Kind == Kind::Read && e.Key.Char == firstBase) typing = true;
    if (!typing) continue;
    switch (e.Kind) {
      case Kind::Run: heard.push_back("say " + e.Argv.back()); break;
      case Kind::StartTone: heard.push_back("tone " + std::to_string(e.Hz)); break;
      case Kind::Sleep: heard.push_back("wait " + std::to_string(e.Ms)); break;
      case Kind::StopTone: heard.push_back("off"); break;
      case Kind::Bell: heard.push_back("bell"); break;
      default: break;
    }
  }
  return heard;
}

Heard Join(std::initializer_list<Heard> parts) {
  Heard all;
  for (const Heard& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

const Heard Disagreement{"tone 880", "wait 90", "tone 587", "wait 140", "off"};
const Heard Tick{"tone 500", "wait 25", "off"};

// The frames shown, one of each run of the same frame.
std::vector<std::string> Shown(const script::ScriptBackend& backend) {
  std::vector<std::string> shown;
  for (const auto& f : backend.Frames) {
    std::string s = harness::DumpScreen(f.Screen) + std::to_string(f.Col) + "," + std::to_string(f.Row);
    if (shown.empty() || shown.back() != s) shown.push_back(std::move(s));
  }
  return shown;
}

// Five bases against four: the third differs, the second only in case, the
// fifth is past the first's end, and typed again over itself (ticked as an
// overwrite) it still differs.
const std::vector<pc::PcKey> Keys =
    Script({harness::DefaultStart(), TypeText("AcTTA"), {KeyLeft}, TypeText("G"), {KeyEsc, KeyEnter}});

TEST(Verify, ThePositionSpokenAndTheSignalAfterEachDifferingBase) {
  Verifying verifying("ACGT");
  harness::Run run;
  harness::RunEditor(run, Keys);
  ASSERT_TRUE(run.Finished);
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(HeardAfter(run.Backend, 'A'), Join({{"say A", "say c", "say T", "say 3"}, Disagreement,
                                                {"say T", "say A", "say 5"}, Disagreement,
                                                {"say G"}, Tick, {"say 5"}, Disagreement}));
  const auto runs = run.Backend.EventsOf(Kind::Run);
  ASSERT_EQ(runs.size(), 9u);
  EXPECT_EQ(runs[3].Argv, (std::vector<std::string>{"PLAYMODL", "/V100", "/R25", "/S", "3"}));
  EXPECT_EQ(check::Summary("first.txt"), "nucleopad: 2 of 5 bases differ from first.txt: 3, 5");
}

TEST(Verify, NothingOnTheScreenChanges) {
  harness::Run plain;
  harness::RunEditor(plain, Keys);
  Verifying verifying("ACGT");
  harness::Run checked;
  harness::RunEditor(checked, Keys);
  EXPECT_EQ(Shown(checked.Backend), Shown(plain.Backend));
}

TEST(Verify, WithSpeechOffOnlyTheSignal) {
  Verifying verifying("ACGT");
  harness::Run run;
  harness::RunEditor(run, Script({harness::Answers({"Q", "", "", ""}), TypeText("AG"), {KeyEsc, KeyEnter}}));
  const Heard heard = HeardAfter(run.Backend, 'A');
  EXPECT_TRUE(run.Backend.EventsOf(Kind::Run).empty());
  EXPECT_NE(std::search(heard.begin(), heard.end(), Disagreement.begin(), Disagreement.end()), heard.end());
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "tone 880"), 1);
}

TEST(Verify, TheSameTypingHearsNoSignal) {
  Verifying verifying("ACGT");
  harness::Run run;
  harness::RunEditor(run, Script({harness::DefaultStart(), TypeText("acgt"), {KeyEsc, KeyEnter}}));
  EXPECT_EQ(HeardAfter(run.Backend, 'a'), (Heard{"say a", "say c", "say g", "say t"}));
  EXPECT_EQ(check::Summary("first.txt"), "nucleopad: 0 of 4 bases differ from first.txt");
}

// The last line for the editor's sequence as it stands (its cells up to
// EndPos) against the first.
struct SummaryCase {
  const char* Name;
  std::string First;
  std::string Typed;
  std::string Line;
};

void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.Name; }

class Summaries : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(Summaries, CountAndName) {
  const SummaryCase& c = GetParam();
  core::InitEditor();
  std::copy(c.Typed.begin(), c.Typed.end(), core::SeqBuffer.begin());
  core::EndPos = static_cast<std::int32_t>(c.Typed.size()) + 1;
  Verifying verifying(c.First);
  EXPECT_EQ(check::Summary("first.txt"), c.Line);
}

std::string Many(char base, int count) { return std::string(static_cast<std::size_t>(count), base); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Summaries,
    ::testing::Values(
        SummaryCase{"OneOfOne", "A", "C", "nucleopad: 1 of 1 base differs from first.txt: 1"},
        SummaryCase{"NothingTyped", "ACG", "", "nucleopad: 3 of 3 bases differ from first.txt: 1, 2, 3"},
        SummaryCase{"BothEmpty", "", "", "nucleopad: 0 of 0 bases differ from first.txt"},
        SummaryCase{"TypedPastTheFirst", "AC", "ACGT", "nucleopad: 2 of 4 bases differ from first.txt: 3, 4"},
        SummaryCase{"ABlankOfTheFirstPastTheTyping", "AC G", "AC",
                    "nucleopad: 2 of 4 bases differ from first.txt: 3, 4"},
        SummaryCase{"ABlankTypedPast", "ACGT", "AC T", "nucleopad: 1 of 4 bases differs from first.txt: 3"},
        SummaryCase{"TwentyNamed", Many('A', 20), Many('C', 20),
                    "nucleopad: 20 of 20 bases differ from first.txt: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, "
                    "13, 14, 15, 16, 17, 18, 19, 20"},
        SummaryCase{"ThenHowManyMore", Many('A', 200), Many('C', 25) + Many('A', 175),
                    "nucleopad: 25 of 200 bases differ from first.txt: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, "
                    "13, 14, 15, 16, 17, 18, 19, 20 and 5 more"}),
    [](const ::testing::TestParamInfo<SummaryCase>& param) { return std::string(param.param.Name); });

}  // namespace
