// Typing bases: stored, echoed, shown, spoken, and the ticks.
#include <gtest/gtest.h>

#include "commands/panel/speech.h"
#include "editor/editor.h"
#include "harness.h"
#include "screen/windows.h"

namespace {

using harness::DefaultStart;
using script::KeyLeft;
using script::KeyRight;
using pc::PcKey;
using script::Script;
using script::TypeText;
using Kind = script::ScriptBackend::EventKind;

// The count must not be negative, since the cast would turn it into a huge size.
std::vector<PcKey> Repeat(PcKey key, int n) { return std::vector<PcKey>(static_cast<std::size_t>(n), key); }

// Positions count from 1 and both ends are included, so Cells(1, 6) reads indexes 0 to 5 of the
// buffer.
std::string Cells(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += static_cast<char>(core::SeqBuffer[static_cast<std::size_t>(i - 1)]);
  return s;
}

struct EntryCase {
  const char* Name;
  std::vector<PcKey> Keys;  // after a default start
  int Pos;
  int End;
  int Ticks;
  // Cells that were passed over or never reached are expected as blanks, so the string is always
  // six characters long.
  const char* Start;        // cells 1 to 6
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.Name; }

class Entry : public ::testing::TestWithParam<EntryCase> {};

// The positions and cells are globals that the run leaves behind, so they are read only after
// RunEditor has returned.
TEST_P(Entry, PositionsAndTicks) {
  const EntryCase& c = GetParam();
  harness::Run run;
  harness::RunEditor(run, Script({DefaultStart(), c.Keys}));
  EXPECT_EQ(core::CurPos, c.Pos);
  EXPECT_EQ(core::EndPos, c.End);
  EXPECT_EQ(harness::Ticks(run.Backend), c.Ticks);
  EXPECT_EQ(Cells(1, 6), c.Start);
}

// A tick marks a base typed below the end, even onto a blank cell. In OverwriteAfterLeft, ACG
// leads to position 4, Left to 3, and T replaces G: back at 4, the end still 4, one tick. In
// SkippedCellBelowTheEnd the g lands on the skipped cell 2 and ticks too. The space bar neither
// stores, moves nor ticks. At position 0 or below a key is refused with one tick each and the
// position stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, Entry,
    ::testing::Values(
        EntryCase{"FirstBase", TypeText("A"), 2, 2, 0, "A     "},
        EntryCase{"OverwriteAfterLeft", Script({TypeText("ACG"), {KeyLeft}, TypeText("T")}), 4, 4, 1, "ACT   "},
        EntryCase{"RightBeyondTheEnd", Script({TypeText("A"), Repeat(KeyRight, 2), TypeText("C")}), 5, 5, 0, "A  C  "},
        EntryCase{"SkippedCellBelowTheEnd",
                  Script({TypeText("A"), {KeyRight}, TypeText("C"), Repeat(KeyLeft, 2), TypeText("g")}), 3, 4, 1, "AgC   "},
        EntryCase{"SpaceBar", TypeText(" A "), 2, 2, 0, "A     "},
        EntryCase{"AnyCharacter", TypeText("a1*;\x7f\xe9"), 7, 7, 0, "a1*;\x7f\xe9"},
        EntryCase{"RefusedBeforeTheBuffer", Script({{KeyLeft}, TypeText("A")}), 0, 1, 1, "      "},
        EntryCase{"RefusedFarBelow", Script({Repeat(script::KeyUp, 2), TypeText("AC")}), -7, 1, 2, "      "}),
    [](const auto& param) { return std::string(param.param.Name); });

// TEST shares only the name with the fixture above and takes no parameters from it.
TEST(Entry, CapacityTickAtPosition9000) {
  struct Case {
    std::vector<PcKey> Keys;
    int Ticks;
  };
  // The cursor starts at position 1, so pos - 1 steps to the right arrive at pos.
  auto to = [](int pos) { return Repeat(KeyRight, pos - 1); };
  // Only a base typed at exactly 9000 gives the capacity tick. In the last case A goes to 9000 for
  // one tick, Left returns there, and C gives two more: one for the capacity, one for overwriting.
  for (const Case& c : std::vector<Case>{{Script({to(8999), TypeText("A")}), 0},
                                         {Script({to(9000), TypeText("A")}), 1},
                                         {Script({to(9001), TypeText("A")}), 0},
                                         {Script({to(9000), TypeText("A"), {KeyLeft}, TypeText("C")}), 1 + 2}}) {
    harness::Run run;
    run.Backend.KeepFrames = false;
    harness::RunEditor(run, Script({DefaultStart(), c.Keys}));
    EXPECT_EQ(harness::Ticks(run.Backend), c.Ticks);
  }
}

TEST(Entry, TheLastCellOfTheBufferAndBeyond) {
  harness::Run run;
  run.Backend.KeepFrames = false;
  // From position 1, 9999 steps reach position 10000, which is index 9999, the last cell. T fills
  // it and moves the position to 10001, where there is no cell for the A.
  harness::RunEditor(run, Script({DefaultStart(), Repeat(KeyRight, 9999), TypeText("TA")}));
  EXPECT_EQ(core::SeqBuffer[9999], 'T');
  EXPECT_EQ(core::EndPos, 10001);
  EXPECT_EQ(core::CurPos, 10001);
  EXPECT_EQ(harness::Ticks(run.Backend), 1);  // the A at 10001 is refused
}

// The echo lands in the Sequence window, and the screen is shown with the
// large letter before the speech program starts.
TEST(Entry, ShownBeforeItIsSpoken) {
  harness::Run run;
  pc::Cells atSpeech{};
  // The callback stands in for the speech program, so it copies the screen as last shown at the
  // moment the program would start.
  run.Backend.Runner = [&](const std::vector<std::string>&) { atSpeech = run.Backend.Last.Screen; };
  harness::RunEditor(run, Script({DefaultStart(), TypeText("g")}));
  EXPECT_EQ(harness::RowText(atSpeech, 3, 8, 1), "g");
  EXPECT_EQ(harness::RowText(atSpeech, 9, 55, 24), "             1          ");
  EXPECT_EQ(harness::RowText(atSpeech, 11, 55, 18), "         ======   ");
  // Afterwards the standing Base window is empty again.
  EXPECT_EQ(harness::RowText(run.Backend.Last.Screen, 11, 55, 24), std::string(24, ' '));
  // The echo is in column 8, the first inside the Sequence window, and the cursor waits one column
  // after it.
  EXPECT_EQ(run.Backend.Last.Col, 9);
  EXPECT_EQ(screen::WindowCount, 5);
}

// The gutter is renumbered by the base that fills a line, not by the one
// before it: its rows 1 to 4 (screen rows 2 to 5) after each base at width 4.
TEST(Entry, TheBaseThatFillsALineRenumbersTheGutter) {
  // Entry n - 1 is the gutter after n bases. Its four rows are joined by bars, the first always
  // blank: "|1|5|" is an empty row, 1, 5 and an empty row.
  const std::vector<std::string> expected = {
      "|||", "|||", "|||", "|1|5|", "|1|5|", "|1|5|", "|1|5|", "|1|5|9",
  };
  // Every length gets an editor of its own, so the last screen is the one right after that base.
  for (std::size_t typed = 1; typed <= expected.size(); ++typed) {
    harness::Run run;
    harness::RunEditor(run, Script({DefaultStart(), TypeText(std::string(typed, 'A'))}));
    std::string gutter;
    for (int row = 2; row <= 5; ++row) {
      std::string text = harness::RowText(run.Backend.Last.Screen, row, 1, 5);
      // On a blank row find_last_not_of gives npos, and adding 1 wraps to 0, so the row becomes an
      // empty string.
      gutter += (row > 2 ? "|" : "") + text.substr(0, text.find_last_not_of(' ') + 1);
    }
    EXPECT_EQ(gutter, expected[typed - 1]) << typed << " bases";
  }
}

// 76 bases are 19 full lines of 4. The last of them fills row 19, so the text scrolls up one line
// and the next base, number 77, belongs at the start of the emptied row.
TEST(Entry, FillingRow19ScrollsWithTheGutterBesideIt) {
  harness::Run run;
  harness::RunEditor(run, Script({DefaultStart(), TypeText(std::string(76, 'C'))}));
  const auto& s = run.Backend.Last.Screen;
  EXPECT_EQ(harness::RowText(s, 3, 8, 4), "CCCC");
  EXPECT_EQ(harness::RowText(s, 20, 8, 4), "CCCC");
  EXPECT_EQ(harness::RowText(s, 21, 8, 4), "    ");  // row 19, where the next base goes
  EXPECT_EQ(run.Backend.Last.Row, 21);
  EXPECT_EQ(harness::RowText(s, 2, 1, 5), "1    ");  // gutter row 1 faces the top frame
  EXPECT_EQ(harness::RowText(s, 3, 1, 5), "5    ");
  EXPECT_EQ(harness::RowText(s, 21, 1, 5), "77   ");
  EXPECT_EQ(harness::RowText(s, 22, 1, 5), "     ");
}

struct SpeechCase {
  const char* Name;
  // The four answers given at the start; the third ends up after /R and the fourth after /V. Empty
  // ones for these two give 25 and 100.
  std::vector<std::string> Options;
  char Key;
  const char* Command;
  // The command split at its blanks. The volume " 50" therefore falls into two arguments, "/V" and
  // "50".
  std::vector<std::string> Argv;
};

void PrintTo(const SpeechCase& c, std::ostream* os) { *os << c.Name; }

class Speech : public ::testing::TestWithParam<SpeechCase> {};

TEST_P(Speech, CommandAndArguments) {
  const SpeechCase& c = GetParam();
  harness::Run run;
  harness::RunEditor(run, Script({harness::Answers(c.Options), TypeText(std::string(1, c.Key))}));
  // Only the character is passed in, so the speed and volume come from what the run's answers left
  // behind; this has to follow the run. The cast keeps '\x82' at 130 where char is signed.
  EXPECT_EQ(panel::SpeechCommand(static_cast<std::uint8_t>(c.Key)), c.Command);
  auto runs = run.Backend.EventsOf(Kind::Run);
  // This stops the test when nothing was run, before runs[0] is read.
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].Argv, c.Argv);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Speech,
    ::testing::Values(
        SpeechCase{"Defaults", {"", "", "", ""}, 'A', "PLAYMODL    /V100 /R25 /S A", {"PLAYMODL", "/V100", "/R25", "/S", "A"}},
        SpeechCase{"SmallLetterWithY", {"Y", "", "", ""}, 'a', "PLAYMODL    /V100 /R25 /S a", {"PLAYMODL", "/V100", "/R25", "/S", "a"}},
        SpeechCase{"VolumeWithALeadingBlank", {"", "", "", " 50"}, 'c', "PLAYMODL    /V 50 /R25 /S c", {"PLAYMODL", "/V", "50", "/R25", "/S", "c"}},
        SpeechCase{"HexadecimalAsTyped", {"", "", "$ff", "$32"}, '*', "PLAYMODL    /V$32 /R$ff /S *", {"PLAYMODL", "/V$32", "/R$ff", "/S", "*"}},
        SpeechCase{"PlusSignsAsTyped", {"", "", "+9", "+50"}, ';', "PLAYMODL    /V+50 /R+9 /S ;", {"PLAYMODL", "/V+50", "/R+9", "/S", ";"}},
        SpeechCase{"CodePageCharacter", {"", "", "", ""}, '\x82', "PLAYMODL    /V100 /R25 /S \x82", {"PLAYMODL", "/V100", "/R25", "/S", "\x82"}}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST(Speech, SilentWithQAndForRedirectionMarks) {
  harness::Run quiet;
  harness::RunEditor(quiet, Script({harness::Answers({"Q", "", "", ""}), TypeText("ACGT")}));
  EXPECT_TRUE(quiet.Backend.EventsOf(Kind::Run).empty());
  // Four bases were stored although none was spoken.
  EXPECT_EQ(core::EndPos, 5);
  harness::Run marks;
  harness::RunEditor(marks, Script({DefaultStart(), TypeText("<>|A")}));
  auto runs = marks.Backend.EventsOf(Kind::Run);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].Argv.back(), "A");
  EXPECT_EQ(Cells(1, 4), "<>|A");  // stored and shown all the same
}

// The speech program's arguments are the only command line the editor makes,
// and visible to every user of the machine: they hold the volume, the speed
// and one base, never anything else that is typed (a file name, FullRead's
// answers, the form).
TEST(Speech, NothingElseTypedReachesACommandLine) {
  // The session saves two files, so the scratch comes before the run. Its list of names at the end
  // shows that both file names really were typed and accepted.
  harness::Scratch scratch("speech-words");
  harness::Run run;
  // Seven bases, then a replacement in FullRead, the form, a save under one name, and Esc with a
  // second name: each place that takes typed words is visited once.
  harness::RunEditor(run, Script({harness::Answers({"", "7", "40", "60"}), TypeText("GATTACA"),
                                  {script::Alt('r')}, TypeText("3\rC\rq\r"),
                                  {script::Alt('f')}, TypeText("2\r"),
                                  {script::Alt('s')}, TypeText("secret-plan.txt\r "),
                                  {script::KeyEsc}, TypeText("other-secret.txt\r ")}));
  ASSERT_TRUE(run.Finished);
  const auto runs = run.Backend.EventsOf(Kind::Run);
  // One run for each letter of GATTACA; the C typed in FullRead adds none.
  ASSERT_EQ(runs.size(), 7u);
  for (const auto& ran : runs) {
    // The size is settled first, because the next check takes everything but the last argument.
    ASSERT_EQ(ran.Argv.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(ran.Argv.begin(), ran.Argv.end() - 1),
              (std::vector<std::string>{"PLAYMODL", "/V60", "/R40", "/S"}));
    EXPECT_EQ(ran.Argv.back().size(), 1u) << ran.Argv.back();
  }
  EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"other-secret.txt", "secret-plan.txt"}));
}

}  // namespace
