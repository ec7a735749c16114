// The command keys, the dispatch and the end of the program.
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "harness.h"
#include "pc/pckeys.h"
#include "program/mainprog.h"
#include "screen/windows.h"

namespace {

using harness::DefaultStart;
using script::Alt;
using script::Ch;
using script::Ext;
using pc::PcKey;
using script::Script;

// Checks which command code each key becomes and what the command loop then does with it. The
// first test asks ReadCommandKey directly, one scripted key at a time; most of the others run the
// whole editor on a script and look at the last screen, the cursor, the ticks and the position
// afterwards. That position and the quit flag are globals in core, so a value from one run has to
// be read before the next run starts.
TEST(ReadCommandKey, MapsExtendedKeysAndPassesCharacters) {
  struct KeyCase {
    PcKey Key;
    std::uint8_t Code;
  };
  std::vector<KeyCase> cases = {
      {Alt('s'), core::CmdSave},       {Ext(77), core::CmdRight},      {Ext(72), core::CmdUp},
      {Ext(14), core::CmdAltBackspace}, {Ext(82), core::CmdInsert},    {Alt('r'), core::CmdFullRead},
      {Alt('f'), core::CmdForm},       {Ext(75), core::CmdLeft},       {Alt('o'), core::CmdOptions},
      {Ext(80), core::CmdDown},        {Ext(83), core::CmdDelete},     {Alt('x'), core::CmdSaveQuit},
      {Ext(59), 0},                    {Ext(71), 0},                   {Alt('q'), 0},
      {Ext(0), 0},                     {Ch(27), 27},                   {Ch(3), 3},
      {Ch('a'), 'a'},                  {Ch(200), 200},                 {Ch(13), 13},
  };
  script::ScriptBackend backend;
  pc::SetBackend(&backend);
  screen::SetupConsole();
  for (const KeyCase& c : cases) {
    // The key list is replaced for each case, so a case sees its own key alone. A plain character
    // comes back as its own code, 200 as 200, while an extended key with no command gives 0.
    backend.Keys = {c.Key};
    EXPECT_EQ(core::ReadCommandKey(), c.Code) << int(c.Key.Char) << "," << int(c.Key.Scan);
  }
}

TEST(CommandLoop, KeysThatAreNoCommandTickAndChangeNothing) {
  // Insert, Delete and Ext(14) do have command codes in the table above; here the sequence is
  // still empty, and they tick like the rest.
  std::vector<PcKey> idle = {Ch(13), Ch(9), Ch(8), Ext(pc::scan::Insert),
                             Ext(pc::scan::Delete), Ext(14), Ch(14), Ch(25), Ch(1), Ch(0x1F),
                             Ext(pc::scan::Home), Ext(pc::scan::End),
                             Ext(pc::scan::PageUp), Ext(pc::scan::PageDown),
                             Ext(pc::scan::Fn(11)), Ext(0)};
  for (int f = 0; f < 10; ++f) idle.push_back(Ext(pc::scan::Fn(f + 1)));
  harness::Run before;
  harness::RunEditor(before, DefaultStart());
  harness::Run run;
  harness::RunEditor(run, Script({DefaultStart(), idle}));
  // One tick for each key: the 16 listed plus the ten function keys make 26.
  EXPECT_EQ(harness::Ticks(run.Backend), static_cast<int>(idle.size()));
  EXPECT_EQ(run.Backend.Last.Screen, before.Backend.Last.Screen);
  EXPECT_EQ(run.Backend.Last.Col, before.Backend.Last.Col);
  EXPECT_EQ(core::CurPos, 1);
  EXPECT_EQ(core::EndPos, 1);
}

TEST(CommandLoop, ControlLettersMoveLikeTheArrows) {
  harness::Run arrows;
  harness::RunEditor(arrows, Script({DefaultStart(), {script::KeyDown, script::KeyRight,
                                                      script::KeyRight, script::KeyUp,
                                                      script::KeyDown, script::KeyLeft}}));
  // Saved now, because the second run sets the same global again.
  std::int16_t pos = core::CurPos;
  harness::Run controls;
  // The codes stand in the order of the arrows above: 0x18 down, 0x04 right twice, 0x05 up, 0x18
  // down, 0x13 left.
  harness::RunEditor(controls, Script({DefaultStart(), script::TypeText("\x18\x04\x04\x05\x18\x13")}));
  EXPECT_EQ(core::CurPos, pos);
  // With four bases to a line the position goes 1, 5, 6, 7, 3, 7, 6: one line down and one base
  // right of the start.
  EXPECT_EQ(pos, 1 + 4 + 1);
  EXPECT_EQ(controls.Backend.Last.Col, arrows.Backend.Last.Col);
  EXPECT_EQ(controls.Backend.Last.Row, arrows.Backend.Last.Row);
  EXPECT_EQ(harness::Ticks(controls.Backend), 0);
}

TEST(CommandLoop, SpaceBarDoesNothingAtAll) {
  harness::Run before;
  harness::RunEditor(before, DefaultStart());
  harness::Run run;
  harness::RunEditor(run, Script({DefaultStart(), script::TypeText("   ")}));
  // Unlike the keys that are no command, a space does not even tick.
  EXPECT_EQ(harness::Ticks(run.Backend), 0);
  EXPECT_EQ(run.Backend.Last.Screen, before.Backend.Last.Screen);
  EXPECT_EQ(core::CurPos, 1);
}

struct QuitKey {
  const char* Name;
  PcKey Key;
};
// GoogleTest finds this overload by the argument's type and prints the name in its messages in
// place of the raw bytes.
void PrintTo(const QuitKey& k, std::ostream* os) { *os << k.Name; }

class Leaving : public ::testing::TestWithParam<QuitKey> {};

TEST_P(Leaving, EndsWithABlankScreenAndCodeZero) {
  harness::Run run;
  // The save prompt, if asked, gets an empty name: nothing is written.
  harness::RunEditor(run, Script({DefaultStart(), script::TypeText("ACG"), {GetParam().Key},
                                  {script::KeyEnter}}));
  ASSERT_TRUE(run.Finished);
  EXPECT_EQ(run.ExitCode, 0);
  // ASSERT leaves the test at the first wrong cell, where EXPECT would report every one of them.
  for (const pc::Cell& cell : run.Backend.Last.Screen) ASSERT_EQ(cell, (pc::Cell{' ', 7}));
  EXPECT_EQ(run.Backend.Last.Col, 0);
  EXPECT_EQ(run.Backend.Last.Row, 0);
}

INSTANTIATE_TEST_SUITE_P(SaveQuitKeys, Leaving,
                         ::testing::Values(QuitKey{"Esc", script::KeyEsc}, QuitKey{"AltX", Alt('x')}),
                         [](const auto& param) { return std::string(param.param.Name); });

// Sets the editor up by hand instead of through the harness, so the loop starts with no window
// open. The letter and the right arrow are each refused with a tick, which makes two, and leave
// the buffer and position alone; Esc is still taken.
TEST(CommandLoop, WithNoWindowOpenOnlySaveAndQuitIsTaken) {
  script::ScriptBackend backend(Script({script::TypeText("A"), {script::KeyRight},
                                          {script::KeyEsc}, {script::KeyEnter}}));
  pc::SetBackend(&backend);
  screen::SetupConsole();
  core::InitEditor();
  core::InitScreen();
  core::LineWidth = 4;
  core::CurPos = 1;
  // Cleared first, so that finding it true below can only be this loop's doing.
  core::QuitFlag = false;
  // The loop may return or be left by ScriptEnd; either way the checks below look at the state it
  // reached.
  try {
    core::CommandLoop();
  } catch (const script::ScriptEnd&) {
  }
  EXPECT_TRUE(core::QuitFlag);
  EXPECT_EQ(harness::Ticks(backend), 2);
  EXPECT_EQ(core::SeqBuffer[0], ' ');
  EXPECT_EQ(core::CurPos, 1);
}

}  // namespace
