// Opening a file in the whole editor: the screen after opening is the screen
// after typing the same bases with speech off, the editor goes on from there
// as if they had been typed, and the file's name comes back with Ctrl-F.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <ostream>

#include "commands/files/emergency.h"
#include "commands/files/formats.h"
#include "commands/files/forms.h"
#include "commands/files/open.h"
#include "commands/files/unsaved.h"
#include "editor/editor.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;
using harness::Answers;
using harness::ReadAll;
using pc::PcKey;
using script::Alt;
using script::Ch;
using script::KeyEnter;
using script::KeyEsc;
using script::Script;
using script::TypeText;
using Kind = script::ScriptBackend::EventKind;

constexpr PcKey CtrlF{6, 0};

// A folder of the test's own, made the current folder while it lives.
struct Scratch : harness::Scratch {
  Scratch() : harness::Scratch("open") {}
};

// The editor as the next key is read.
struct Snapshot {
  std::string Screen;
  int Col = 0;
  int Row = 0;
  std::string Cells;
  std::int16_t CurPos = 0;
  std::int32_t EndPos = 0;
};

Snapshot Take(const harness::Run& run) {
  return {harness::DumpScreen(run.Backend.Last.Screen), run.Backend.Last.Col, run.Backend.Last.Row,
          std::string(core::SeqBuffer.begin(), core::SeqBuffer.end()), core::CurPos, core::EndPos};
}

// Bases of several kinds, none of them a blank or a digit, so that every
// form, FASTA too, holds them as they are.
std::string Bases(int count) {
  static constexpr std::string_view Kinds = "ACGTACGTacgtN*";
  std::string out;
  std::uint32_t state = 12345;
  for (int i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    out += Kinds[(state >> 16) % Kinds.size()];
  }
  return out;
}

files::SeqCells CellsOf(const std::string& bases) {
  files::SeqCells cells;
  cells.fill(' ');
  std::copy(bases.begin(), bases.end(), cells.begin());
  return cells;
}

enum class Form { Self, Pure, Fasta };

struct OpenCase {
  const char* Name;
  Form FileForm;
  int Width;
  int Count;
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.Name; }

std::string CaseName(const ::testing::TestParamInfo<OpenCase>& info) { return info.param.Name; }

// The file the bases came in: as the editor saves them, or as FASTA with
// lines of 70.
std::string FileOf(const OpenCase& c, const std::string& bases) {
  const auto width = static_cast<std::int16_t>(c.Width);
  const auto endPos = static_cast<std::int32_t>(bases.size() + 1);
  switch (c.FileForm) {
    case Form::Self: return files::SelfForm(CellsOf(bases), endPos, width, "seq.txt");
    case Form::Pure: return files::PureForm(CellsOf(bases), endPos, width);
    case Form::Fasta: break;
  }
  std::string out = ">seq a sequence to go on with\n";
  for (std::size_t at = 0; at < bases.size(); at += 70) out += bases.substr(at, 70) + "\n";
  return out;
}

// One more base, saved in SelfForm and PureForm, then save-and-quit with an
// empty name.
std::vector<PcKey> OneMoreAndSave() {
  return Script({TypeText("T"), {Alt('s')}, Answers({"out.self", ""}), {Alt('f')}, Answers({"2"}),
                 {Alt('s')}, Answers({"out.pure", ""}), {KeyEsc, KeyEnter}});
}

class OpensAsTyped : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpensAsTyped, TheSameScreenThenTheSameFilesAfterOneMoreBase) {
  const OpenCase& c = GetParam();
  Scratch scratch;
  fs::create_directory("typed");
  fs::create_directory("opened");
  const std::string bases = Bases(c.Count);
  const std::vector<PcKey> start = Answers({"Q", std::to_string(c.Width), "", ""});

  harness::Run typed;
  harness::RunEditor(typed, Script({start, TypeText(bases)}));
  ASSERT_FALSE(typed.Finished);
  const Snapshot afterTyping = Take(typed);

  files::Loaded loaded = files::ReadSequence(FileOf(c, bases));
  ASSERT_EQ(loaded.Error, "");
  ASSERT_EQ(loaded.Cells, bases);
  const files::OpenedFile file{"seq.txt", loaded.Cells};
  harness::Run opened;
  harness::RunEditor(opened, start, file);
  ASSERT_FALSE(opened.Finished);
  const Snapshot afterOpening = Take(opened);

  EXPECT_EQ(afterOpening.Screen, afterTyping.Screen);
  EXPECT_EQ(afterOpening.Col, afterTyping.Col);
  EXPECT_EQ(afterOpening.Row, afterTyping.Row);
  EXPECT_EQ(afterOpening.Cells, afterTyping.Cells);
  EXPECT_EQ(afterOpening.CurPos, afterTyping.CurPos);
  EXPECT_EQ(afterOpening.EndPos, afterTyping.EndPos);

  fs::current_path(scratch.Path() / "typed");
  harness::Run typedOn;
  harness::RunEditor(typedOn, Script({start, TypeText(bases), OneMoreAndSave()}));
  ASSERT_TRUE(typedOn.Finished);
  fs::current_path(scratch.Path() / "opened");
  harness::Run openedOn;
  harness::RunEditor(openedOn, Script({start, OneMoreAndSave()}), file);
  ASSERT_TRUE(openedOn.Finished);
  EXPECT_EQ(openedOn.ExitCode, 0);
  fs::current_path(scratch.Path());
  for (const char* name : {"out.self", "out.pure"}) {
    const std::string expected = ReadAll(fs::path("typed") / name);
    EXPECT_FALSE(expected.empty()) << name;
    EXPECT_EQ(ReadAll(fs::path("opened") / name), expected) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, OpensAsTyped,
    ::testing::Values(OpenCase{"SelfFormWidth1", Form::Self, 1, 45},
                      OpenCase{"SelfFormWidth4", Form::Self, 4, 150},
                      OpenCase{"SelfFormWidth60", Form::Self, 60, 1500},
                      OpenCase{"SelfFormEndingOnALineEndAtTheBottomRow", Form::Self, 7, 133},
                      OpenCase{"PureFormWidth4", Form::Pure, 4, 150},
                      OpenCase{"FastaWidth4", Form::Fasta, 4, 150},
                      OpenCase{"FastaFillingTheBuffer", Form::Fasta, 60, 10000}),
    CaseName);

// Speech on, and 9500 cells, past the position that ticks when typed: the
// start-up makes exactly the sounds, waits and programs it makes without a
// file, and nothing more.
TEST(OpenInEditor, NoSpeechNoTickNoWait) {
  const std::vector<PcKey> start = Answers({"", "10", "", ""});
  harness::Run plain;
  harness::RunEditor(plain, start);
  harness::Run opened;
  harness::RunEditor(opened, start, {"seq.txt", Bases(9500)});
  for (Kind kind : {Kind::Run, Kind::Bell, Kind::Sleep})
    EXPECT_EQ(opened.Backend.EventsOf(kind).size(), plain.Backend.EventsOf(kind).size());
  EXPECT_TRUE(opened.Backend.EventsOf(Kind::Run).empty());
  EXPECT_EQ(harness::Ticks(opened.Backend), 0);
  EXPECT_EQ(core::EndPos, 9501);
  EXPECT_FALSE(core::Unsaved);
}

TEST(OpenInEditor, BlankCellsAreStoredAndShownAsBlanks) {
  harness::Run opened;
  harness::RunEditor(opened, Answers({"Q", "", "", ""}), {"seq.txt", "A  C"});
  EXPECT_EQ(std::string(core::SeqBuffer.begin(), core::SeqBuffer.begin() + 5), "A  C ");
  EXPECT_EQ(core::CurPos, 5);
  EXPECT_EQ(core::EndPos, 5);
  // The Sequence window's first row, and the gutter numbering the next line.
  EXPECT_EQ(harness::RowText(opened.Backend.Last.Screen, 3, 8, 4), "A  C");
  EXPECT_EQ(harness::RowText(opened.Backend.Last.Screen, 4, 1, 1), "5");
}

// The gutter is numbered once for all the cells entered: after a whole
// buffer of one-cell lines, and not at all when no line has ended.
INSTANTIATE_TEST_SUITE_P(Gutter, OpensAsTyped,
                         ::testing::Values(OpenCase{"SelfFormFillingTheBufferAtWidth1", Form::Self, 1, 10000},
                                           OpenCase{"PureFormLessThanALine", Form::Pure, 60, 59}),
                         CaseName);

TEST(OpenInEditor, CtrlFAtTheSavePromptBringsTheNameBack) {
  Scratch scratch;
  const std::string name = "my seq.txt";
  std::ofstream(name, std::ios::binary) << ">my seq.txt\r\n    1 ACGT\r\n    5 AC ";
  files::Loaded loaded = files::LoadSequence(name);
  ASSERT_TRUE(loaded.Ok());
  harness::Run run;
  harness::RunEditor(run,
                     Script({Answers({"Q", "", "", ""}), TypeText("T"), {Alt('s'), CtrlF, KeyEnter, KeyEnter},
                             {KeyEsc, KeyEnter}}),
                     {name, loaded.Cells});
  ASSERT_TRUE(run.Finished);
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(ReadAll(name), ">my seq.txt\r\n    1 ACGT\r\n    5 ACT \r\n    9 ");
  EXPECT_EQ(fs::directory_iterator(".")->path().filename(), name);  // and no other file
}

// A file that does not exist is a new, empty sequence: the start-up screen
// of every run, and the name ready for the first save.
TEST(OpenInEditor, ANewFileStartsEmptyAndIsSavedUnderItsName) {
  Scratch scratch;
  files::Loaded loaded = files::LoadSequence("new.seq");
  ASSERT_TRUE(loaded.Ok());
  harness::Run run;
  harness::RunEditor(run, harness::DefaultStart(), {"new.seq", loaded.Cells});
  EXPECT_TRUE(harness::MatchesFixture(run.Backend.Last.Screen, "start_default"));
  EXPECT_FALSE(fs::exists("new.seq"));
  harness::RunEditor(run, Script({harness::DefaultStart(), {Alt('s'), CtrlF, KeyEnter, KeyEnter}}),
                     {"new.seq", loaded.Cells});
  EXPECT_EQ(ReadAll("new.seq"), ">new.seq\r\n    1  ");
}

TEST(OpenInEditor, ANameTheKeyboardCannotHoldIsNotBroughtBack) {
  Scratch scratch;
  harness::Run run;
  harness::RunEditor(run, Script({Answers({"Q", "", "", ""}), {Alt('s'), CtrlF}, Answers({"typed.seq", ""})}),
                     {"line\nbreak.seq", "AC"});
  EXPECT_TRUE(fs::exists("typed.seq"));
}

TEST(OpenInEditor, WhatWasOpenedIsNotUnsavedButWhatIsTypedAfterIs) {
  harness::Run run;
  harness::RunEditor(run, Script({Answers({"Q", "", "", ""}), {KeyEsc, KeyEnter}}), {"seq.txt", "ACGT"});
  ASSERT_TRUE(run.Finished);
  EXPECT_FALSE(core::Unsaved);
  EXPECT_FALSE(files::TakeKept());
  harness::RunEditor(run, Script({Answers({"Q", "", "", ""}), TypeText("G"), {KeyEsc, KeyEnter}}),
                     {"seq.txt", "ACGT"});
  EXPECT_EQ(std::string(core::SeqBuffer.begin(), core::SeqBuffer.begin() + 6), "ACGTG ");
  std::optional<files::KeptSequence> kept = files::TakeKept();
  ASSERT_TRUE(kept);
  EXPECT_EQ(files::LoadSequence(kept->Path).Cells, "ACGTG");
  std::filesystem::remove(kept->Path);
}

// The file the editor writes when it is ended from outside opens to the
// sequence it was ended with.
TEST(OpenInEditor, TheEmergencyFileOpensToTheSameSequence) {
  Scratch scratch;
  const std::string bases = Bases(77);
  harness::Run typed;
  harness::RunEditor(typed, Script({Answers({"Q", "6", "", ""}), TypeText(bases)}));
  const Snapshot before = Take(typed);
  std::optional<std::string> saved = files::EmergencySave();
  ASSERT_TRUE(saved);
  files::Loaded loaded = files::LoadSequence(*saved);
  ASSERT_EQ(loaded.Error, "");
  EXPECT_EQ(loaded.Cells, bases);
  harness::Run opened;
  harness::RunEditor(opened, Answers({"Q", "6", "", ""}), {*saved, loaded.Cells});
  const Snapshot after = Take(opened);
  EXPECT_EQ(after.Screen, before.Screen);
  EXPECT_EQ(after.Cells, before.Cells);
  EXPECT_EQ(after.EndPos, before.EndPos);
}

// ---- Files saved back in the form they were read in ---------------------

// What Biopython reads from a file saved back, against what it read from
// the file as it came: the same record (names, description, annotations,
// features, qualities), its bases and those typed after them.
constexpr std::string_view SameRecord = R"(
import sys, warnings
warnings.simplefilter("error")
from Bio import SeqIO
form, before, after, added = sys.argv[1:]
a, b = SeqIO.read(before, form), SeqIO.read(after, form)
def same(what, x, y):
    if x != y: sys.exit("%s: %r, not %r" % (what, y, x))
same("bases", (str(a.seq) + added).upper(), str(b.seq).upper())
for what in ("id", "name", "description", "annotations", "letter_annotations"):
    same(what, getattr(a, what), getattr(b, what))
features = lambda r: [(f.type, str(f.location), dict(f.qualifiers)) for f in r.features]
same("features", features(a), features(b))
)";

// Empty when Biopython reads the two files as the same record, else what differs.
std::string BiopythonDifference(const std::string& form, const fs::path& before, const fs::path& after,
                                const std::string& added) {
  std::ofstream("same_record.py") << SameRecord;
  const std::string command = "/usr/bin/python3 same_record.py " + form + " '" + before.string() + "' '" +
                              after.string() + "' '" + added + "' >biopython.out 2>&1";
  const int status = std::system(command.c_str());
  return status == 0 ? "" : "Biopython: " + ReadAll("biopython.out");
}

struct ToolCase {
  const char* File;
  const char* BiopythonForm;
  const char* Typed;  // after the bases read, before the save
};

void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.File; }

class OpensOtherToolsFiles : public ::testing::TestWithParam<ToolCase> {};

// Opened, the screen is that of typing the bases; typed on and saved back
// under its name (Alt-S, Ctrl-F, Enter), the file holds everything it held.
TEST_P(OpensOtherToolsFiles, AsTypedThenSavedBackWhole) {
  const ToolCase& c = GetParam();
  Scratch scratch;
  fs::copy_file(harness::SourceDir() / "tests/fixtures/formats" / c.File, "as it came");
  fs::copy_file("as it came", c.File);
  const files::Loaded loaded = files::LoadSequence(c.File);
  ASSERT_EQ(loaded.Error, "");
  const std::vector<PcKey> start = Answers({"Q", "10", "", ""});

  harness::Run typed;
  harness::RunEditor(typed, Script({start, TypeText(loaded.Cells)}));
  harness::Run opened;
  const files::OpenedFile file{c.File, loaded.Cells, loaded.Form};
  harness::RunEditor(opened, start, file);
  const Snapshot afterTyping = Take(typed), afterOpening = Take(opened);
  EXPECT_EQ(afterOpening.Screen, afterTyping.Screen);
  EXPECT_EQ(afterOpening.Cells, afterTyping.Cells);
  EXPECT_EQ(afterOpening.EndPos, afterTyping.EndPos);

  harness::Run saved;
  harness::RunEditor(saved,
                     Script({start, TypeText(c.Typed), {Alt('s'), CtrlF, KeyEnter, KeyEnter}, {KeyEsc, KeyEnter}}),
                     file);
  ASSERT_TRUE(saved.Finished);
  EXPECT_EQ(saved.ExitCode, 0);
  if (std::string_view(c.Typed).empty()) {
    EXPECT_EQ(ReadAll(c.File), ReadAll("as it came"));
  }
  EXPECT_EQ(files::LoadSequence(c.File).Cells, loaded.Cells + c.Typed);
  EXPECT_EQ(BiopythonDifference(c.BiopythonForm, "as it came", c.File, c.Typed), "");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OpensOtherToolsFiles,
                         ::testing::Values(ToolCase{"biopython.gb", "genbank", "acgt"},
                                           ToolCase{"seqret.gb", "genbank", "t"},
                                           ToolCase{"biopython.embl", "embl", "ggn"},
                                           ToolCase{"seqret.embl", "embl", "a"},
                                           ToolCase{"biopython.fasta", "fasta", "A"},
                                           ToolCase{"seqret.fasta", "fasta", "c"},
                                           ToolCase{"biopython.fastq", "fastq", ""},
                                           ToolCase{"seqret.fastq", "fastq", ""}),
                         [](const ::testing::TestParamInfo<ToolCase>& param) {
                           return harness::CaseName(param.param.File);
                         });

// The database's FASTA, one base typed and saved back: its header, its
// lines of 60 and its line ends as they were.
TEST(SavedBack, FastaAsItWas) {
  Scratch scratch;
  const std::string header =
      ">ENA|MN908947|MN908947.3 Severe acute respiratory syndrome coronavirus 2 isolate Wuhan-Hu-1, complete "
      "genome.\n";
  const std::string bases = Bases(130);
  std::ofstream("db.fasta", std::ios::binary) << header << bases.substr(0, 60) << "\n"
                                              << bases.substr(60, 60) << "\n" << bases.substr(120) << "\n";
  const files::Loaded loaded = files::LoadSequence("db.fasta");
  ASSERT_EQ(loaded.Error, "");
  harness::Run run;
  harness::RunEditor(run,
                     Script({Answers({"Q", "", "", ""}), TypeText("G"), {Alt('s'), CtrlF, KeyEnter, KeyEnter},
                             {KeyEsc, KeyEnter}}),
                     {"db.fasta", loaded.Cells, loaded.Form});
  EXPECT_EQ(ReadAll("db.fasta"), header + bases.substr(0, 60) + "\n" + bases.substr(60, 60) + "\n" +
                                     bases.substr(120) + "G\n");
}

// SelfForm and PureForm come back in their form, at the window's width;
// the form dialog still chooses either.
TEST(SavedBack, InTheEditorsFormItWasReadIn) {
  Scratch scratch;
  std::ofstream("self.seq", std::ios::binary) << ">self.seq\r\n    1 ACGT\r\n    5 AC ";
  std::ofstream("pure.seq", std::ios::binary) << ">CGT\r\nAC ";  // a PureForm whose first cell is ">"
  for (const char* name : {"self.seq", "pure.seq"}) {
    const files::Loaded loaded = files::LoadSequence(name);
    ASSERT_EQ(loaded.Error, "");
    harness::Run run;
    harness::RunEditor(run,
                       Script({Answers({"Q", "4", "", ""}), TypeText("T"), {Alt('s'), CtrlF, KeyEnter, KeyEnter},
                               {Alt('f')}, Answers({"2"}), {Alt('s')}, Answers({"chosen.pure", ""}), {Alt('f')},
                               Answers({""}), {Alt('s')}, Answers({"chosen.self", ""}), {KeyEsc, KeyEnter}}),
                       {name, loaded.Cells, loaded.Form});
    ASSERT_TRUE(run.Finished);
    const std::string cells = loaded.Cells + "T";
    EXPECT_EQ(ReadAll("chosen.pure"), files::PureForm(CellsOf(cells), 8, 4)) << name;
    EXPECT_EQ(ReadAll("chosen.self"), files::SelfForm(CellsOf(cells), 8, 4, "chosen.self")) << name;
  }
  EXPECT_EQ(ReadAll("self.seq"), ">self.seq\r\n    1 ACGT\r\n    5 ACT \r\n    9 ");
  EXPECT_EQ(ReadAll("pure.seq"), ">CGT\r\nACT \r\n");
}

// A save the form cannot hold is refused in the Base window, the file as it
// was; the form dialog then gives a form that holds it.
TEST(SavedBack, RefusedWithTheFormsReasonAndNothingLost) {
  Scratch scratch;
  fs::copy_file(harness::SourceDir() / "tests/fixtures/formats/biopython.fastq", "reads.fastq");
  const std::string before = ReadAll("reads.fastq");
  const files::Loaded loaded = files::LoadSequence("reads.fastq");
  harness::Run run;
  harness::RunEditor(run, Script({Answers({"Q", "", "", ""}), TypeText("A"), {Alt('s'), CtrlF, KeyEnter}}),
                     {"reads.fastq", loaded.Cells, loaded.Form});
  ASSERT_FALSE(run.Finished);
  std::string window;
  for (int row = 9; row <= 17; ++row) window += harness::RowText(run.Backend.Last.Screen, row, 55, 24) + "|";
  EXPECT_NE(window.find("Save Failed ..."), std::string::npos) << window;
  EXPECT_NE(window.find("FASTQ: bases changed"), std::string::npos) << window;
  EXPECT_EQ(ReadAll("reads.fastq"), before);
  harness::RunEditor(run,
                     Script({Answers({"Q", "", "", ""}), TypeText("A"), {Alt('s'), CtrlF, KeyEnter, KeyEnter},
                             {Alt('f')}, Answers({"1"}), {Alt('s')}, Answers({"reads.fastq", ""}), {KeyEsc, KeyEnter}}),
                     {"reads.fastq", loaded.Cells, loaded.Form});
  ASSERT_TRUE(run.Finished);
  EXPECT_EQ(files::LoadSequence("reads.fastq").Cells, loaded.Cells + "A");
  EXPECT_EQ(files::LoadSequence("reads.fastq").Form.Kind, files::Form::SelfForm);
}

// Typed, saved, opened again and saved again under the same name, in
// either form and at any width: the same bytes, whatever was typed first.
TEST(SavedBack, TypeSaveReopenSaveGivesTheSameFile) {
  static constexpr std::string_view Kinds = "ACGTacgt>@+0123456789LOCUSID";
  std::mt19937 random(600);
  Scratch scratch;
  for (int run = 0; run < 60; ++run) {
    const std::string width = std::to_string(1 + random() % 60);
    const std::string form = run % 2 == 0 ? "1" : "2";
    std::string typed(run % 3 == 0 ? ">" : "");
    const std::size_t length = 1 + random() % 90;
    while (typed.size() < length) typed += Kinds[random() % Kinds.size()];
    SCOPED_TRACE("width " + width + ", form " + form + ": " + typed);
    const std::vector<PcKey> start = Answers({"Q", width, "", ""});
    harness::Run first;
    harness::RunEditor(first, Script({start, TypeText(typed), {Alt('f')}, Answers({form}), {KeyEsc},
                                      TypeText("seq.txt"), {KeyEnter, KeyEnter}}));
    ASSERT_TRUE(first.Finished);
    const std::string saved = ReadAll("seq.txt");
    const files::Loaded loaded = files::LoadSequence("seq.txt");
    ASSERT_EQ(loaded.Error, "");
    ASSERT_EQ(loaded.Cells, typed);
    harness::Run again;
    harness::RunEditor(again, Script({start, {KeyEsc, CtrlF, KeyEnter, KeyEnter}}),
                       {"seq.txt", loaded.Cells, loaded.Form});
    ASSERT_TRUE(again.Finished);
    ASSERT_EQ(ReadAll("seq.txt"), saved);
  }
}

}  // namespace
