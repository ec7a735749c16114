// The save command as the user meets it: the worked example in either form,
// the names it takes, what it shows, and what it keeps of an existing file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/files/save.h"
#include "editor/editor.h"
#include "harness.h"
#include "saving.h"
#include "screen/windows.h"

namespace {

namespace fs = std::filesystem;
using harness::ReadAll;
using harness::WriteAll;
using pc::PcKey;
using saving::ChooseForm;
using saving::SaveAs;
using saving::Scratch;
using saving::WorkedPure;
using saving::WorkedSelf;
using saving::WorkedStart;
using script::Alt;
using script::Ch;
using script::KeyEnter;
using script::KeyEsc;
using script::Script;
using script::TypeText;

TEST(SaveCommand, WritesTheWorkedExampleInEitherFormAndReplacesTheLongerFile) {
  Scratch scratch;
  harness::Run run;
  harness::RunEditor(run, Script({WorkedStart(), SaveAs("seq.txt")}));
  EXPECT_EQ(ReadAll("seq.txt"), WorkedSelf);
  EXPECT_EQ(files::FileName, "seq.txt");
  harness::RunEditor(run, Script({WorkedStart(), ChooseForm("2"), SaveAs("seq.txt")}));
  EXPECT_EQ(ReadAll("seq.txt"), WorkedPure);  // 9 bytes where there were 31
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"seq.txt"});
  EXPECT_EQ(screen::WindowCount, 5);
  EXPECT_FALSE(core::QuitFlag);
  EXPECT_EQ(harness::Ticks(run.Backend), 0);
}

TEST(SaveCommand, SaysDoneAndWaitsForAKey) {
  Scratch scratch;
  harness::Run run;
  harness::RunEditor(run, Script({WorkedStart(), {Alt('s')}, TypeText("seq.txt"), {KeyEnter}}));
  EXPECT_TRUE(harness::MatchesFixture(run.Backend.Last.Screen, "save_done"));
  EXPECT_EQ(ReadAll("seq.txt"), WorkedSelf);  // written before the key is asked for
}

TEST(SaveCommand, AnEmptyNameWritesNothingAndAsksForNoKey) {
  Scratch scratch;
  harness::Run run;
  harness::RunEditor(run, Script({WorkedStart(), {Alt('s'), KeyEnter}, TypeText("G")}));
  EXPECT_TRUE(scratch.Names().empty());
  EXPECT_EQ(core::SeqBuffer[6], 'G');  // the key after Enter was a base again
  EXPECT_EQ(core::EndPos, 8);
}

struct QuitKey {
  const char* Name;
  PcKey Key;
};
void PrintTo(const QuitKey& k, std::ostream* os) { *os << k.Name; }

class SaveAndQuit : public ::testing::TestWithParam<QuitKey> {};

TEST_P(SaveAndQuit, WithAnEmptyNameEndsWithoutAFile) {
  Scratch scratch;
  harness::Run run;
  harness::RunEditor(run, Script({WorkedStart(), {GetParam().Key, KeyEnter}}));
  EXPECT_TRUE(run.Finished);
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_TRUE(scratch.Names().empty());
}

TEST_P(SaveAndQuit, WithANameWritesThenEnds) {
  Scratch scratch;
  harness::Run run;
  harness::RunEditor(run, Script({WorkedStart(), {GetParam().Key}, TypeText("seq.txt"), {KeyEnter, Ch('x')}}));
  EXPECT_TRUE(run.Finished);
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(ReadAll("seq.txt"), WorkedSelf);
}

INSTANTIATE_TEST_SUITE_P(Keys, SaveAndQuit, ::testing::Values(QuitKey{"Esc", KeyEsc}, QuitKey{"AltX", Alt('x')}),
                         [](const auto& param) { return std::string(param.param.Name); });

// An arrow answering "Press Key ..." must not leave its scan code behind:
// Up's 72 would go into the sequence as an H.
TEST(SaveCommand, AnExtendedKeyAtPressKeyIsTakenWhole) {
  Scratch scratch;
  harness::Run run;
  harness::RunEditor(run, Script({WorkedStart(), SaveAs("seq.txt", script::KeyUp), TypeText("T")}));
  EXPECT_EQ(core::SeqBuffer[6], 'T');
  EXPECT_EQ(core::SeqBuffer[7], ' ');
  EXPECT_EQ(core::CurPos, 8);
  EXPECT_EQ(harness::Ticks(run.Backend), 0);
}

TEST(SaveCommand, TheWholeTypedNameReachesTheFileSystemAndTheHeader) {
  Scratch scratch;
  fs::create_directory("sub dir");
  std::string longName = "sub dir/" + std::string(200, 'n');  // the keyboard line keeps 126
  harness::Run run;
  harness::RunEditor(run, Script({WorkedStart(), SaveAs(longName)}));
  std::string kept = longName.substr(0, 126);
  EXPECT_EQ(files::FileName, kept);
  EXPECT_EQ(ReadAll(kept), ">" + kept + WorkedSelf.substr(8));
}

// Names no one should type are still only names: each is the file's name and
// the header's, exactly; nothing is run or interpreted.
TEST(SaveCommand, OddNamesAreTakenAsTheyAre) {
  for (std::string name : {std::string("!\"#$%&'()*+,-.:;<=>?@[\\]^_`{|}~"), std::string("   "),
                           std::string("-rf"), std::string("$(touch x)"), std::string(".hidden")}) {
    Scratch scratch;
    harness::Run run;
    harness::RunEditor(run, Script({WorkedStart(), SaveAs(name)}));
    EXPECT_EQ(scratch.Names(), std::vector<std::string>{name}) << name;
    EXPECT_EQ(ReadAll(name), ">" + name + WorkedSelf.substr(8)) << name;
  }
}

TEST(SaveCommand, AnExistingFileKeepsItsPermissions) {
  Scratch scratch;
  WriteAll("seq.txt", std::string(100, 'z'));
  ::chmod("seq.txt", 0604);
  harness::Run run;
  harness::RunEditor(run, Script({WorkedStart(), ChooseForm("2"), SaveAs("seq.txt")}));
  EXPECT_EQ(ReadAll("seq.txt"), WorkedPure);
  EXPECT_EQ(fs::status("seq.txt").permissions(), static_cast<fs::perms>(0604));
}

TEST(SaveCommand, ALinkSavesThroughToItsFileAndStaysALink) {
  Scratch scratch;
  fs::create_directory("data");
  WriteAll("data/real.txt", "old");
  fs::create_symlink("real.txt", "data/hop");   // relative to the link's own folder
  fs::create_symlink("data/hop", "seq.lnk");
  harness::Run run;
  harness::RunEditor(run, Script({WorkedStart(), SaveAs("seq.lnk")}));
  EXPECT_TRUE(fs::is_symlink("seq.lnk"));
  EXPECT_TRUE(fs::is_symlink("data/hop"));
  EXPECT_EQ(ReadAll("data/real.txt"), ">seq.lnk" + WorkedSelf.substr(8));
}

// Saved to a device (the editor's own terminal, say), the file's text may be
// on the screen: the frame after the save is drawn whole. A file needs no
// repaint.
TEST(SaveCommand, ASaveToACharacterDeviceRepaintsTheWholeScreen) {
  using Kind = script::ScriptBackend::EventKind;
  for (const char* name : {"/dev/null", "/dev/full", "seq.txt"}) {
    Scratch scratch;
    harness::Run run;
    harness::RunEditor(run, Script({WorkedStart(), {Alt('s')}, TypeText(name), {KeyEnter}}));
    const auto& events = run.Backend.Events;
    auto invalidated = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.Kind == Kind::Invalidate; });
    if (std::string(name) == "seq.txt") {
      EXPECT_EQ(invalidated, events.end());
      continue;
    }
    ASSERT_NE(invalidated, events.end()) << name;
    EXPECT_EQ(run.Backend.EventsOf(Kind::Invalidate).size(), 1u);
    // After the write, before the message is shown.
    ASSERT_LT(invalidated + 1, events.end());
    EXPECT_EQ(invalidated[1].Kind, Kind::Present) << name;
  }
}

TEST(SaveCommand, CellsReplacedInFullReadAtAndAboveEndPos) {
  Scratch scratch;
  harness::Run run;
  // Cell 7 (EndPos) becomes G, cell 8 becomes T; only the first is written.
  harness::RunEditor(run, Script({WorkedStart(), {Alt('r')}, TypeText("7\rG\r8\rT\rq\r"), ChooseForm("2"),
                                  SaveAs("seq.txt")}));
  EXPECT_EQ(core::EndPos, 7);
  EXPECT_EQ(ReadAll("seq.txt"), "ACGT\r\nACG");
}

}  // namespace
