// Saving a sequence back under its own name: a name is offered for recall
// only whole, the editing keys start the save prompt with it, and a
// character the code page lacks is refused with the tick wherever it is
// typed, never dropped unheard.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/files/open.h"
#include "commands/files/save.h"
#include "editor/editor.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;
using harness::Answers;
using harness::ReadAll;
using pc::PcKey;
using script::Alt;
using script::KeyEnter;
using script::KeyEsc;
using script::Script;
using script::TypeText;

constexpr PcKey CtrlA{1, 0};
constexpr PcKey CtrlF{6, 0};

files::OpenedFile Opened(const std::string& name) {
  files::Loaded loaded = files::LoadSequence(name);
  EXPECT_TRUE(loaded.Ok()) << loaded.Error;
  return {name, loaded.Cells, loaded.Form};
}

// The line under "Input FileName ====>" each time the save prompt waited
// for a key, in order, one entry for each new look of it.
std::vector<std::string> PromptLines(const script::ScriptBackend& backend) {
  std::vector<std::string> lines;
  for (const auto& frame : backend.Frames) {
    if (!harness::RowText(frame.Screen, 9, 55, 24).starts_with("Input FileName")) continue;
    std::string line = harness::RowText(frame.Screen, 10, 55, 24);
    line.erase(line.find_last_not_of(' ') + 1);
    if (lines.empty() || lines.back() != line) lines.push_back(line);
  }
  return lines;
}

struct NameCase {
  const char* Name;
  std::string File;
  bool Editing;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.Name; }

class UnofferedName : public ::testing::TestWithParam<NameCase> {};

// Alt-S, Ctrl-F, Enter after opening such a file writes nothing at all: the
// name is not offered, and neither is the line answered before it (the
// volume), which would name another file.
TEST_P(UnofferedName, IsNeverSavedCutDownOrChanged) {
  const NameCase& c = GetParam();
  harness::LocaleScope utf8("C.UTF-8");
  if (!utf8.Set()) GTEST_SKIP() << "no C.UTF-8 locale";
  harness::Scratch scratch("savingback");
  std::ofstream(c.File, std::ios::binary) << "ACGT\r\n";
  std::optional<harness::EditingKeys> keys;
  if (c.Editing) keys.emplace();
  harness::Run run;
  harness::RunEditor(run, Script({Answers({"Q", "", "", "100"}), {Alt('s'), CtrlF, KeyEnter, KeyEnter, KeyEsc, KeyEnter}}),
                     Opened(c.File));
  ASSERT_TRUE(run.Finished);
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{c.File});
  EXPECT_EQ(ReadAll(c.File), "ACGT\r\n");
  EXPECT_EQ(PromptLines(run.Backend), std::vector<std::string>{""});
}

const std::string LongName = std::string(143, 'n') + ".seq";

INSTANTIATE_TEST_SUITE_P(
    Names, UnofferedName,
    ::testing::Values(NameCase{"LongerThanTheLine", LongName, false},
                      NameCase{"LongerThanTheLineEditingKeys", LongName, true},
                      NameCase{"OutsideTheCodePage", "en\xe2\x80\x93" "dash.seq", false},
                      NameCase{"OutsideTheCodePageEditingKeys", "en\xe2\x80\x93" "dash.seq", true}),
    [](const auto& param) { return std::string(param.param.Name); });

// A name of exactly 126 characters is the longest the line holds, and comes back whole.
TEST(SavingBack, TheLongestNameTheLineHoldsComesBackWhole) {
  harness::Scratch scratch("savingback");
  const std::string name = std::string(122, 'n') + ".seq";
  std::ofstream(name, std::ios::binary) << "ACGT\r\n";
  harness::Run run;
  harness::RunEditor(run, Script({Answers({"Q", "", "", ""}), TypeText("C"), {Alt('s'), CtrlF, KeyEnter, KeyEnter}}),
                     Opened(name));
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{name});
  EXPECT_EQ(ReadAll(name), "ACGTC\r\n");  // plain text of one line stays one line
}

// With the editing keys the prompt starts with the name opened, then with
// the name last saved under; Enter saves back, Esc or Ctrl-A clears it.
// With the original keys it starts empty, as ever.
TEST(SavingBack, WithTheEditingKeysThePromptStartsWithTheOwnName) {
  harness::Scratch scratch("savingback");
  std::ofstream("seq.txt", std::ios::binary) << ">seq.txt\r\n    1 ACGT\r\n    5  ";
  {
    harness::EditingKeys keys;
    harness::Run run;
    harness::RunEditor(run,
                       Script({Answers({"Q", "", "", ""}), TypeText("C"),
                               {Alt('s'), KeyEnter, KeyEnter},                      // saved back
                               {Alt('s'), CtrlA}, TypeText("copy.txt"), {KeyEnter, KeyEnter},
                               TypeText("G"),
                               {Alt('s'), KeyEsc, KeyEnter},                        // cleared: nothing written
                               {KeyEsc, KeyEsc, KeyEnter}}),                         // quits without a name
                       Opened("seq.txt"));
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(ReadAll("seq.txt"), ">seq.txt\r\n    1 ACGT\r\n    5 C ");
    EXPECT_EQ(ReadAll("copy.txt"), ">copy.txt\r\n    1 ACGT\r\n    5 C ");
    EXPECT_EQ(PromptLines(run.Backend),
              (std::vector<std::string>{"seq.txt", "", "c", "co", "cop", "copy", "copy.", "copy.t", "copy.tx",
                                        "copy.txt", "", "copy.txt", ""}));
  }
  harness::Run original;
  harness::RunEditor(original, Script({Answers({"Q", "", "", ""}), TypeText("T"), {Alt('s'), KeyEnter}}),
                     Opened("seq.txt"));
  EXPECT_EQ(PromptLines(original.Backend), std::vector<std::string>{""});
  EXPECT_EQ(ReadAll("seq.txt"), ">seq.txt\r\n    1 ACGT\r\n    5 C ");
}

struct DashCase {
  const char* Name;
  std::vector<PcKey> Keys;  // then the typed bytes
  std::string Typed;
  const char* Cells;        // 1 to 3 afterwards
};

void PrintTo(const DashCase& c, std::ostream* os) { *os << c.Name; }

class CharacterWithoutCode : public ::testing::TestWithParam<DashCase> {};

// An en dash typed anywhere ticks once and leaves nothing behind.
TEST_P(CharacterWithoutCode, Ticks) {
  const DashCase& c = GetParam();
  harness::LocaleScope utf8("C.UTF-8");
  if (!utf8.Set()) GTEST_SKIP() << "no C.UTF-8 locale";
  harness::Scratch scratch("savingback");
  harness::Run run;
  harness::RunEditorTyping(run, c.Keys, {{0, c.Typed}});
  EXPECT_EQ(harness::Ticks(run.Backend), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(core::SeqBuffer.data()), 3), c.Cells);
}

const std::string EnDash = "\xe2\x80\x93";

INSTANTIATE_TEST_SUITE_P(
    Where, CharacterWithoutCode,
    ::testing::Values(DashCase{"AsABase", Answers({"Q", "", "", ""}), EnDash + "A", "A  "},
                      DashCase{"AtTheSavePrompt", Script({Answers({"Q", "", "", ""}), TypeText("A"), {Alt('s')}}),
                               "na\xc3\xafve" + EnDash + "dash.fa\r ", "A  "},
                      DashCase{"AtFullReadsReplacement",
                               Script({Answers({"Q", "", "", ""}), TypeText("AC"), {Alt('r')}, TypeText("2\r")}),
                               EnDash + "G\rq\r", "AG "}),
    [](const auto& param) { return std::string(param.param.Name); });

// The name typed around the en dash is saved as typed: the tick said the
// dash did not go in.
TEST(SavingBack, TheNameAroundACharacterWithoutCodeIsSavedAsTyped) {
  harness::LocaleScope utf8("C.UTF-8");
  if (!utf8.Set()) GTEST_SKIP() << "no C.UTF-8 locale";
  harness::Scratch scratch("savingback");
  harness::Run run;
  harness::RunEditorTyping(run, Script({Answers({"Q", "", "", ""}), TypeText("A"), {Alt('s')}}),
                           {{0, "na\xc3\xafve" + EnDash + "dash.fa\r "}});
  EXPECT_EQ(files::FileName, "na\x8bvedash.fa");
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"na\xc3\xafvedash.fa"});
}

}  // namespace
