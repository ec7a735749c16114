// Everything heard (--speak all), through the scripted backend: the exact
// speech runs of a short session, moves, Alt-P, every prompt, FullRead and
// saves; the same session spoken as always with speak typed; nothing with
// speech off; and a key that ends a sound (--interrupt).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/panel/speech.h"
#include "editor/editor.h"
#include "harness.h"

namespace {

using script::Alt;
using script::Ch;
using script::KeyDown;
using script::KeyEnter;
using script::KeyEsc;
using script::KeyLeft;
using script::KeyRight;
using script::KeyUp;
using script::Script;
using script::TypeText;
using Kind = script::ScriptBackend::EventKind;
using Words = std::vector<std::string>;

// Everything spoken (and a key ending a sound, when asked) while it lives.
class Hearing {
 public:
  explicit Hearing(bool all, bool interrupt = false) {
    panel::SpeakAll = all;
    panel::Interrupt = interrupt;
  }
  ~Hearing() {
    panel::SpeakAll = false;
    panel::Interrupt = false;
  }
  Hearing(const Hearing&) = delete;
  Hearing& operator=(const Hearing&) = delete;
};

// The word after /S of every speech program run, in order.
Words Spoken(const script::ScriptBackend& backend) {
  Words words;
  for (const auto& e : backend.EventsOf(Kind::Run)) {
    EXPECT_EQ(e.Argv.size(), 5u);
    if (e.Argv.size() == 5) words.push_back(e.Argv[4]);
  }
  return words;
}

// A text typed and ended with Enter.
std::vector<pc::PcKey> Line(const std::string& text) { return Script({TypeText(text), {KeyEnter}}); }

// The session: the options; two bases; moves onto them, past them and off
// the buffer; Alt-P; the form; a save that is done and one that fails; a
// replacement in FullRead; save and quit without a name.
std::vector<pc::PcKey> Session() {
  return Script({harness::DefaultStart(), TypeText("AC"), {KeyLeft, KeyLeft, KeyLeft, Alt('p'), KeyRight, KeyRight,
                                                           KeyRight, KeyUp, KeyDown},
                 {Alt('f')}, Line("2"),
                 {Alt('s')}, Line("ok.txt"), {Ch(' ')},
                 {Alt('s')}, Line("no/such.txt"), {Ch(' ')},
                 {Alt('r')}, Line("2"), Line("G"), Line("q"),
                 {KeyEsc}, Line("")});
}

TEST(SpeakAll, EveryMovePromptAnswerAndResultOfASession) {
  const Hearing all(true);
  harness::Scratch scratch("speakall");
  harness::Run run;
  harness::RunEditor(run, Session());
  ASSERT_TRUE(run.Finished);
  EXPECT_EQ(Spoken(run.Backend),
            (Words{// The options: each question, then the answer taken.
                   "toggle speak", "on", "assign window", "4", "assign speed", "25", "assign volume", "100",
                   // The bases typed, as always.
                   "A", "C",
                   // Left onto each, then off the buffer; Alt-P there: the position, then the cell.
                   "C", "A", "no cell", "0", "no cell",
                   // Right back, onto the blank after the last base; Up off the buffer, Down back.
                   "A", "C", "blank", "no cell", "blank",
                   // The form dialog.
                   "select form: 1, self form, 2, pure form", "pure form",
                   // A save done, and one that fails, with the reason shown.
                   "input file name", "ok.txt", "saved",
                   "input file name", "no/such.txt", "save failed: No such file or directory",
                   // FullRead (its page not heard: the keys were typed ahead), a replacement.
                   "select: number, p, enter or q", "2", "base 2, now", "C", "new content", "G",
                   "select: number, p, enter or q", "end",
                   // Save and quit without a name.
                   "input file name", "no name"}));
  const auto runs = run.Backend.EventsOf(Kind::Run);
  EXPECT_EQ(runs[0].Argv, (Words{"PLAYMODL", "/V100", "/R25", "/S", "toggle speak"}));
  EXPECT_FALSE(runs[0].UntilKey);
  EXPECT_EQ(harness::Ticks(run.Backend), 0);  // Alt-P is a command here
}

// The same keys with speak typed: the bases typed are all that is spoken,
// and Alt-P only ticks, as any key that is no command.
TEST(SpeakAll, TypedSpeaksTheSessionAsAlways) {
  harness::Scratch scratch("speaktyped");
  harness::Run run;
  harness::RunEditor(run, Session());
  ASSERT_TRUE(run.Finished);
  EXPECT_EQ(Spoken(run.Backend), (Words{"A", "C"}));
  EXPECT_EQ(harness::Ticks(run.Backend), 1);
}

// With speech off nothing of it is heard, and a move shows nothing.
TEST(SpeakAll, NothingWithSpeechOff) {
  const Hearing all(true);
  harness::Scratch scratch("speakoff");
  harness::Run run;
  harness::RunEditor(run, Script({harness::Answers({"Q", "", "", ""}), TypeText("AC"), {KeyLeft}}));
  EXPECT_EQ(Spoken(run.Backend), (Words{"toggle speak"}));  // asked while speech was still on
  EXPECT_EQ(run.Backend.EventsOf(Kind::Sleep).size(), 2u);   // the pauses of the two bases, no more
}

// FullRead's page is heard cell by cell, each after its position, and the
// next key typed ends it there: it acts at once as the answer.
TEST(SpeakAll, AFullReadPageIsHeardUntilTheNextKey) {
  const Hearing all(true);
  const auto keys = Script({harness::DefaultStart(), TypeText("AC"), {Alt('r')}});
  harness::Run whole;
  whole.Backend.RunTakes = 100;
  harness::RunEditorTyping(whole, keys, {{100000, "q\r"}, {100100, "\x1b"}, {100200, "\r"}});
  const Words spoken = Spoken(whole.Backend);
  const Words page = {"1", "A", "2", "C", "3", "blank", "4", "blank", "5", "blank", "6", "blank",
                      "7", "blank", "8", "blank", "9", "blank", "10", "blank", "11", "blank", "12", "blank",
                      "select: number, p, enter or q", "end"};
  ASSERT_GE(spoken.size(), 10 + page.size());
  EXPECT_EQ(Words(spoken.begin() + 10, spoken.begin() + 10 + static_cast<std::ptrdiff_t>(page.size())), page);
  const pc::Millis pageFrom = whole.Backend.EventsOf(Kind::Run)[10].At;

  // Typed while the fifth of the page's words is said: it is the last.
  harness::Run cut;
  cut.Backend.RunTakes = 100;
  harness::RunEditorTyping(cut, keys, {{pageFrom + 450, "q\r"}, {pageFrom + 1000, "\x1b"}, {pageFrom + 1100, "\r"}});
  const Words heard = Spoken(cut.Backend);
  EXPECT_EQ(Words(heard.begin() + 10, heard.begin() + 17),
            (Words{"1", "A", "2", "C", "3", "select: number, p, enter or q", "end"}));
}

// With the editing keys, their moves say the cell they reach too, and Go
// to is a prompt like the others.
TEST(SpeakAll, TheEditingKeysMovesAndGoTo) {
  const Hearing all(true);
  const harness::EditingKeys editing;
  harness::Run run;
  harness::RunEditor(run, Script({harness::DefaultStart(), TypeText("ACGT"),
                                  {script::Ext(pc::scan::Home), script::Ext(pc::scan::End), Ch(7)}, Line("3")}));
  const Words spoken = Spoken(run.Backend);
  ASSERT_GE(spoken.size(), 12u);
  EXPECT_EQ(Words(spoken.begin() + 12, spoken.end()), (Words{"A", "blank", "go to base", "3", "G"}));
}

// A key typed while a sound plays ends it, and every key still acts, in
// order: eight bases typed in under half a second are all stored, each
// sound but the last ended as the next key came.
TEST(Interrupt, AKeyEndsTheSoundAndActs) {
  const Hearing typed(false, true);
  harness::Run run;
  run.Backend.RunTakes = 300;
  std::vector<script::Typed> bases;
  for (int k = 0; k < 8; ++k) bases.push_back({60 * k, std::string(1, "ACGTACGT"[k])});
  harness::RunEditorTyping(run, harness::DefaultStart(), bases);
  EXPECT_EQ(core::EndPos, 9);
  EXPECT_EQ(std::string(core::SeqBuffer.begin(), core::SeqBuffer.begin() + 8), "ACGTACGT");
  const auto runs = run.Backend.EventsOf(Kind::Run);
  ASSERT_EQ(runs.size(), 8u);
  for (std::size_t k = 0; k < runs.size(); ++k) {
    EXPECT_TRUE(runs[k].UntilKey);
    EXPECT_EQ(runs[k].Argv[4], std::string(1, "ACGTACGT"[k]));
    if (k + 1 < runs.size()) {
      EXPECT_LT(runs[k].Lasted, 300) << k;
    }
  }
  EXPECT_EQ(runs.back().Lasted, 300);  // the last heard whole
}

}  // namespace
