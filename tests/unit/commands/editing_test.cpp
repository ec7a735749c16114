// The editing keys through the whole editor: inserting, taking bases out,
// the moves, Go to, undo and redo, each on a short sequence at its start, in
// its middle, at its end, in a full buffer and in an empty one, with the
// cells, the positions, the cursor, what is spoken and the screen after it;
// and without the editing keys every one of those keys ticks as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "commands/editing/editkeys.h"
#include "commands/editing/history.h"
#include "commands/files/open.h"
#include "editor/editor.h"
#include "harness.h"
#include "pc/pckeys.h"

namespace {

using harness::Answers;
using pc::PcKey;
using script::Alt;
using script::Ch;
using script::Ext;
using script::KeyBackspace;
using script::KeyEnter;
using script::KeyLeft;
using script::KeyRight;
using script::Script;
using script::TypeText;
namespace scan = pc::scan;
using Kind = script::ScriptBackend::EventKind;

constexpr PcKey Ins = Ext(scan::Insert);
constexpr PcKey Del = Ext(scan::Delete);
constexpr PcKey Home = Ext(scan::Home);
constexpr PcKey End = Ext(scan::End);
constexpr PcKey PgUp = Ext(scan::PageUp);
constexpr PcKey PgDn = Ext(scan::PageDown);
constexpr PcKey GoTo = Ch(7);  // Ctrl-G
const PcKey Undo = Alt('u');
const PcKey Redo = Alt('e');

std::string Repeat(std::string_view piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

const std::string Full = Repeat("ACGT", 2500);

// The bases: cells 1 to EndPos - 1.
std::string Bases() {
  return {reinterpret_cast<const char*>(core::SeqBuffer.data()), static_cast<std::size_t>(core::EndPos - 1)};
}

// The first rows of the Sequence window at width 4, joined by "|".
std::string SequenceRows(const pc::Cells& screen, int rows = 3) {
  std::string text;
  for (int r = 0; r < rows; ++r) text += (r ? "|" : "") + harness::RowText(screen, 3 + r, 8, 4);
  return text;
}

// The gutter's first rows (its first faces the Sequence window's frame), trimmed, joined by "|".
std::string GutterRows(const pc::Cells& screen, int rows = 4) {
  std::string text;
  for (int r = 0; r < rows; ++r) {
    std::string row = harness::RowText(screen, 2 + r, 1, 5);
    text += (r ? "|" : "") + row.substr(0, row.find_last_not_of(' ') + 1);
  }
  return text;
}

// The character each speech program run was asked to say.
std::vector<std::string> Said(const script::ScriptBackend& backend) {
  std::vector<std::string> said;
  for (const auto& run : backend.EventsOf(Kind::Run)) said.push_back(run.Argv.back());
  return said;
}

// Speech on, width 4, the cells opened, then the keys.
void RunOn(harness::Run& run, const std::string& cells, const std::vector<PcKey>& keys) {
  run.Backend.KeepFrames = false;
  harness::RunEditor(run, Script({Answers({"", "", "", ""}), keys}), files::OpenedFile{"seq.txt", cells});
}

struct EditCase {
  const char* Name;
  std::string Cells;  // opened, the cursor after them
  std::vector<PcKey> Keys;
  std::string After;  // the bases
  int CurPos;
  std::vector<std::string> Said;
  int Ticks;
  const char* Rows;    // the Sequence window's first three rows
  const char* Gutter;  // the gutter's first four rows
  int Col, Row;        // the cursor on the screen, 0-based
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.Name; }

class Edit : public ::testing::TestWithParam<EditCase> {};

TEST_P(Edit, CellsPositionsSpeechAndScreen) {
  const EditCase& c = GetParam();
  harness::EditingKeys keys;
  harness::Run run;
  RunOn(run, c.Cells, c.Keys);
  EXPECT_EQ(Bases(), c.After);
  EXPECT_EQ(core::EndPos, static_cast<std::int32_t>(c.After.size()) + 1);
  EXPECT_EQ(core::CurPos, c.CurPos);
  EXPECT_EQ(Said(run.Backend), c.Said);
  EXPECT_EQ(harness::Ticks(run.Backend), c.Ticks);
  EXPECT_EQ(SequenceRows(run.Backend.Last.Screen), c.Rows);
  EXPECT_EQ(GutterRows(run.Backend.Last.Screen), c.Gutter);
  EXPECT_EQ(run.Backend.Last.Col, c.Col);
  EXPECT_EQ(run.Backend.Last.Row, c.Row);
}

const std::string Six = "ACGTAC";
using Said_ = std::vector<std::string>;
const std::string FullTop = "ACGT|ACGT|ACGT";
const char* const FullTopGutter = "|1|5|9";
const char* const FullEndGutter = "9925|9929|9933|9937";  // the lines 2482 to 2485 beside rows 1 to 3

INSTANTIATE_TEST_SUITE_P(
    Table, Edit,
    ::testing::Values(
        EditCase{"InsertAtTheStart", Six, {Home, Ins, Ch('G')}, "GACGTAC", 2, {"G"}, 0, "GACG|TAC |    ", "|1|5|", 9, 3},
        EditCase{"InsertInTheMiddle", Six, {Home, KeyRight, KeyRight, Ins, Ch('T')}, "ACTGTAC", 4, {"T"}, 0,
                 "ACTG|TAC |    ", "|1|5|", 11, 3},
        EditCase{"InsertAtTheEnd", Six, {Ins, Ch('G')}, "ACGTACG", 8, {"G"}, 0, "ACGT|ACG |    ", "|1|5|", 11, 4},
        EditCase{"InsertFillsTheFirstLine", "ACG", {Home, Ins, Ch('T')}, "TACG", 2, {"T"}, 0, "TACG|    |    ",
                 "|1|5|", 9, 3},
        EditCase{"InsertIntoAFullBuffer", Full, {Home, Ins, Ch('A')}, Full, 1, {}, 1, FullTop.c_str(), FullTopGutter, 8, 3},
        EditCase{"InsertIntoAnEmptySequence", "", {Ins, Ch('A')}, "A", 2, {"A"}, 0, "A   |    |    ", "|||", 9, 3},
        EditCase{"DeleteAtTheStart", Six, {Home, Del}, "CGTAC", 1, {"A"}, 0, "CGTA|C   |    ", "|1|5|", 8, 3},
        EditCase{"DeleteInTheMiddle", Six, {Home, KeyRight, KeyRight, Del}, "ACTAC", 3, {"G"}, 0, "ACTA|C   |    ",
                 "|1|5|", 10, 3},
        EditCase{"DeleteAtTheEndHasNothingToTake", Six, {Del}, Six, 7, {}, 1, "ACGT|AC  |    ", "|1|5|", 10, 4},
        EditCase{"DeleteTheLastBase", Six, {KeyLeft, Del}, "ACGTA", 6, {"C"}, 0, "ACGT|A   |    ", "|1|5|", 9, 4},
        EditCase{"DeleteTheLineEmpty", "ACGT", {Home, Del}, "CGT", 1, {"A"}, 0, "CGT |    |    ", "|||", 8, 3},
        EditCase{"DeleteFromAFullBuffer", Full, {Home, Del}, Full.substr(1), 1, {"A"}, 0, "CGTA|CGTA|CGTA",
                 FullTopGutter, 8, 3},
        EditCase{"DeleteInAnEmptySequence", "", {Del}, "", 1, {}, 1, "    |    |    ", "|||", 8, 3},
        EditCase{"BackspaceAtTheStart", Six, {Home, KeyBackspace}, Six, 1, {}, 1, "ACGT|AC  |    ", "|1|5|", 8, 3},
        EditCase{"BackspaceInTheMiddle", Six, {Home, KeyRight, KeyRight, KeyRight, KeyBackspace}, "ACTAC", 3, {"G"}, 0,
                 "ACTA|C   |    ", "|1|5|", 10, 3},
        EditCase{"BackspaceAtTheEnd", Six, {KeyBackspace}, "ACGTA", 6, {"C"}, 0, "ACGT|A   |    ", "|1|5|", 9, 4},
        EditCase{"BackspaceFromAFullBuffer", Full, {KeyBackspace}, Full.substr(0, 9999), 10000, {"T"}, 0,
                 FullTop.c_str(), FullEndGutter, 11, 20},
        EditCase{"BackspaceInAnEmptySequence", "", {KeyBackspace}, "", 1, {}, 1, "    |    |    ", "|||", 8, 3},
        EditCase{"OverwriteTicksAsEver", Six, {Home, Ch('T')}, "TCGTAC", 2, {"T"}, 1, "TCGT|AC  |    ", "|1|5|", 9, 3},
        EditCase{"UndoAnInsertedBase", Six, {Home, Ins, Ch('G'), Undo}, Six, 1, {"G", "A"}, 0, "ACGT|AC  |    ",
                 "|1|5|", 8, 3},
        EditCase{"RedoIt", Six, {Home, Ins, Ch('G'), Undo, Redo}, "GACGTAC", 1, {"G", "A", "G"}, 0,
                 "GACG|TAC |    ", "|1|5|", 8, 3},
        EditCase{"UndoADelete", Six, {Home, KeyRight, Del, Undo}, Six, 2, {"C", "C"}, 0, "ACGT|AC  |    ", "|1|5|", 9, 3},
        EditCase{"UndoABackspace", Six, {KeyBackspace, Undo}, Six, 6, {"C", "C"}, 0, "ACGT|AC  |    ", "|1|5|", 9, 4},
        EditCase{"UndoABaseTypedAtTheEnd", Six, {Ch('G'), Undo}, Six, 7, {"G"}, 0, "ACGT|AC  |    ", "|1|5|", 10, 4},
        EditCase{"UndoAnOverwrite", Six, {Home, Ch('T'), Undo}, Six, 1, {"T", "A"}, 1, "ACGT|AC  |    ", "|1|5|", 8, 3},
        EditCase{"UndoInAFullBuffer", Full, {Home, Del, Undo}, Full, 1, {"A", "A"}, 0, FullTop.c_str(), FullTopGutter,
                 8, 3},
        EditCase{"NothingToUndo", Six, {Undo}, Six, 7, {}, 1, "ACGT|AC  |    ", "|1|5|", 10, 4},
        EditCase{"NothingToRedo", Six, {Ch('G'), Undo, Redo, Redo}, "ACGTACG", 7, {"G", "G"}, 1, "ACGT|ACG |    ",
                 "|1|5|", 10, 4}),
    [](const auto& param) { return std::string(param.param.Name); });

struct MoveCase {
  const char* Name;
  std::vector<PcKey> Keys;
  int CurPos;
  const char* TopNumber;  // the gutter's number beside the Sequence window's first row
  int Col, Row;
  int Ticks;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.Name; }

class Move : public ::testing::TestWithParam<MoveCase> {};

// 200 bases at width 4: 50 lines and the position after them on the 51st;
// the window shows 19 lines, and opens on the last 19.
TEST_P(Move, ToWhereTheKeysSay) {
  const MoveCase& c = GetParam();
  harness::EditingKeys keys;
  harness::Run run;
  RunOn(run, Repeat("ACGT", 50), c.Keys);
  EXPECT_EQ(core::CurPos, c.CurPos);
  EXPECT_EQ(harness::RowText(run.Backend.Last.Screen, 3, 1, 5).substr(0, std::string(c.TopNumber).size()),
            c.TopNumber);
  EXPECT_EQ(run.Backend.Last.Col, c.Col);
  EXPECT_EQ(run.Backend.Last.Row, c.Row);
  EXPECT_EQ(harness::Ticks(run.Backend), c.Ticks);
  EXPECT_TRUE(Said(run.Backend).empty());
  EXPECT_EQ(Bases(), Repeat("ACGT", 50));
}

std::vector<PcKey> Asked(const std::string& answer) { return Script({{GoTo}, TypeText(answer), {KeyEnter}}); }

INSTANTIATE_TEST_SUITE_P(
    Table, Move,
    ::testing::Values(MoveCase{"Opened", {}, 201, "129  ", 8, 21, 0},
                      MoveCase{"Home", {Home}, 1, "1    ", 8, 3, 0},
                      MoveCase{"EndAfterHome", {Home, End}, 201, "129  ", 8, 21, 0},
                      MoveCase{"PageUpFromTheEnd", {PgUp}, 125, "53   ", 8, 21, 0},
                      MoveCase{"PageUpTwice", {PgUp, PgUp}, 49, "1    ", 8, 15, 0},
                      MoveCase{"PageUpAtTheStart", {Home, PgUp}, 1, "1    ", 8, 3, 0},
                      MoveCase{"PageDownFromTheStart", {Home, KeyRight, PgDn}, 78, "77   ", 9, 3, 0},
                      MoveCase{"PageDownAtTheEnd", {PgDn}, 201, "129  ", 8, 21, 0},
                      MoveCase{"GoToAPositionAbove", Asked("100"), 100, "97   ", 11, 3, 0},
                      MoveCase{"GoToTheFirst", Asked("1"), 1, "1    ", 8, 3, 0},
                      MoveCase{"GoToOnePastTheLastBase", Script({{Home}, Asked("201")}), 201, "129  ", 8, 21, 0},
                      MoveCase{"GoToBeyondTicks", Asked("202"), 201, "129  ", 8, 21, 1},
                      MoveCase{"GoToZeroTicks", Asked("0"), 201, "129  ", 8, 21, 1},
                      MoveCase{"GoToALetterTicks", Asked("x"), 201, "129  ", 8, 21, 1},
                      MoveCase{"GoToNothingTicks", Asked(""), 201, "129  ", 8, 21, 1},
                      MoveCase{"GoToIsNotCutTo16Bits", Asked("65537"), 201, "129  ", 8, 21, 1}),
    [](const auto& param) { return std::string(param.param.Name); });

// Go to asks in the Base window, as the options are asked.
TEST(EditingKeys, GoToAsksInTheBaseWindow) {
  harness::EditingKeys keys;
  harness::Run run;
  run.Backend.KeepFrames = false;
  harness::RunEditor(run, Script({Answers({"Q", "", "", ""}), TypeText("ACGT"), {GoTo}, TypeText("3")}));
  EXPECT_EQ(harness::RowText(run.Backend.Last.Screen, 8, 54, 26), "╔══════════Base══════════╗");
  EXPECT_EQ(harness::RowText(run.Backend.Last.Screen, 9, 55, 24), "Go to   Base   ==>  3   ");
}

// Without the editing keys each of their keys, and each control character
// that stands for one of them, only ticks, and nothing else changes.
TEST(OriginalKeys, EachEditingKeyTicksAndChangesNothing) {
  const std::vector<PcKey> keys = {Ins,  Ch(14), Del,        Ch(25), KeyBackspace, Ext(scan::AltBackspace),
                                   Home, End,    PgUp,       PgDn,   GoTo,         Undo,
                                   Redo, Ch(2),  Ch(21),     Ch(28), Ch(29),       Ch(30),
                                   Ch(31)};
  harness::Run before;
  RunOn(before, Six, {KeyLeft, KeyLeft});
  harness::Run run;
  RunOn(run, Six, Script({{KeyLeft, KeyLeft}, keys}));
  EXPECT_EQ(harness::Ticks(run.Backend), static_cast<int>(keys.size()));
  EXPECT_EQ(run.Backend.Last.Screen, before.Backend.Last.Screen);
  EXPECT_EQ(run.Backend.Last.Col, before.Backend.Last.Col);
  EXPECT_EQ(run.Backend.Last.Row, before.Backend.Last.Row);
  EXPECT_EQ(Bases(), Six);
  EXPECT_EQ(core::CurPos, 5);
  EXPECT_TRUE(Said(run.Backend).empty());
}

// The control characters of the new codes are those commands too, as every
// code's control character is.
TEST(EditingKeys, ControlCharactersOfTheirCodes) {
  harness::EditingKeys keys;
  for (const auto& [key, alias] : std::vector<std::pair<PcKey, PcKey>>{
           {Ins, Ch(14)}, {Del, Ch(25)}, {Home, Ch(28)}, {End, Ch(29)}, {PgUp, Ch(30)}, {PgDn, Ch(31)},
           {Undo, Ch(21)}, {Redo, Ch(2)}, {KeyBackspace, Ext(scan::AltBackspace)}}) {
    harness::Run byKey;
    RunOn(byKey, Six, {KeyLeft, key, Ch('G'), Undo, Redo, key});
    harness::Run byAlias;
    RunOn(byAlias, Six, {KeyLeft, alias, Ch('G'), Undo, Redo, alias});
    EXPECT_EQ(byAlias.Backend.Last.Screen, byKey.Backend.Last.Screen) << int(alias.Char) << "," << int(alias.Scan);
    EXPECT_EQ(byAlias.Backend.Events.size(), byKey.Backend.Events.size());
  }
}

// The arrows are the original's with the editing keys too: at the window's
// edges the position moves on while the cursor stays.
TEST(EditingKeys, TheArrowsAreAsEver) {
  const std::vector<PcKey> arrows = {script::KeyUp, script::KeyUp, KeyRight, KeyRight, KeyRight, script::KeyDown};
  harness::Run original;
  RunOn(original, Six, arrows);
  const std::int16_t pos = core::CurPos;
  harness::EditingKeys keys;
  harness::Run editing;
  RunOn(editing, Six, arrows);
  EXPECT_EQ(core::CurPos, pos);
  EXPECT_EQ(editing.Backend.Last.Screen, original.Backend.Last.Screen);
  EXPECT_EQ(editing.Backend.Last.Col, original.Backend.Last.Col);
  EXPECT_EQ(editing.Backend.Last.Row, original.Backend.Last.Row);
}

// Inserting is marked at the end of the hot-key line while it is on, and
// each change is heard as two short notes, rising for on, falling for off.
TEST(EditingKeys, InsertingIsShownWhileOnAndHeardWhenItChanges) {
  harness::EditingKeys keys;
  harness::Run run;
  std::vector<std::string> marks;
  run.Backend.BeforeRead = [&] { marks.push_back(harness::RowText(run.Backend.Last.Screen, 24, 75, 5)); };
  harness::RunEditor(run, Script({Answers({"Q", "", "", ""}), {Ins}, TypeText("AC"), {Ch(14)}, TypeText("G")}));
  EXPECT_EQ(std::vector<std::string>(marks.end() - 6, marks.end()),
            (std::vector<std::string>{"     ", " INS ", " INS ", " INS ", "     ", "     "}));
  for (int col = 75; col < 80; ++col) EXPECT_EQ(run.Backend.Last.Screen[24 * 80 + col].Attr, 118) << col;
  std::vector<std::pair<int, int>> notes;  // each tone and how long it lasts
  const auto& e = run.Backend.Events;
  for (std::size_t i = 0; i + 2 < e.size(); ++i)
    if (e[i].Kind == Kind::StartTone && e[i + 2].Kind == Kind::Sleep) notes.emplace_back(e[i].Hz, e[i + 2].Ms);
  EXPECT_EQ(notes, (std::vector<std::pair<int, int>>{{1200, 30}, {1800, 30}, {1800, 30}, {1200, 30}}));
  EXPECT_EQ(harness::Ticks(run.Backend), 0);
}

// A FullRead replacement shows in the Sequence window as soon as it is
// made, FullRead still open, and is a change that can be undone; with the
// original keys the window stays as it was.
TEST(EditingKeys, AFullReadReplacementShowsAtOnceAndCanBeUndone) {
  for (bool editing : {false, true}) {
    std::optional<harness::EditingKeys> keys;
    if (editing) keys.emplace();
    harness::Run run;
    std::vector<std::string> rows;
    run.Backend.BeforeRead = [&] { rows.push_back(SequenceRows(run.Backend.Last.Screen, 2)); };
    RunOn(run, Six, Script({{Alt('r')}, TypeText("2\rT\r"), TypeText("q\r"), {Undo}}));
    ASSERT_GE(rows.size(), 3u);
    const std::string atTheNextAnswer = rows[rows.size() - 3];  // FullRead asks again after the replacement
    EXPECT_EQ(atTheNextAnswer, editing ? "ATGT|AC  " : "ACGT|AC  ") << editing;
    EXPECT_EQ(rows[rows.size() - 2], atTheNextAnswer) << editing;  // and when FullRead has closed
    EXPECT_EQ(SequenceRows(run.Backend.Last.Screen, 2), "ACGT|AC  ") << editing;
    EXPECT_EQ(Bases(), editing ? "ACGTAC" : "ATGTAC");
    EXPECT_EQ(Said(run.Backend), editing ? std::vector<std::string>{"C"} : std::vector<std::string>{});
    EXPECT_EQ(core::CurPos, editing ? 2 : 7);
    EXPECT_EQ(harness::Ticks(run.Backend), editing ? 0 : 1);
  }
}

// At 40 bases a line the Sequence window reaches under FullRead's: a cell
// replaced there shows once FullRead closes, and FullRead's own cells were
// never touched.
TEST(EditingKeys, AReplacementUnderFullReadsWindowShowsWhenItCloses) {
  harness::EditingKeys keys;
  harness::Run run;
  std::vector<pc::Cells> screens;
  run.Backend.BeforeRead = [&] { screens.push_back(run.Backend.Last.Screen); };
  harness::RunEditor(run, Script({Answers({"Q", "40", "", ""}), {Alt('r')}, TypeText("35\rT\rq\r")}),
                     files::OpenedFile{"seq.txt", Repeat("ACGT", 10)});
  std::string replaced = Repeat("ACGT", 10);
  replaced[34] = 'T';
  EXPECT_EQ(harness::RowText(run.Backend.Last.Screen, 3, 8, 40), replaced);
  ASSERT_GE(screens.size(), 3u);
  const pc::Cells& open = screens[screens.size() - 3];  // at the answer after the replacement
  EXPECT_EQ(harness::RowText(open, 3, 8, 31), replaced.substr(0, 31));
  EXPECT_EQ(harness::RowText(open, 3, 39, 10), "║A:25     ");  // FullRead's page over the rest
}

// A save writes exactly the cells the window shows, the blank position after
// the last base included.
TEST(EditingKeys, ASaveWritesTheCellsAsShown) {
  harness::Scratch scratch("editing");
  harness::EditingKeys keys;
  harness::Run run;
  RunOn(run, Six,
        Script({{Home, KeyRight, Ins}, TypeText("TT"), {Del, End, KeyBackspace, Alt('f')}, TypeText("2\r"),
                {Alt('s'), Ch(1)}, TypeText("out.txt\r ")}));  // Ctrl-A clears the name offered
  std::ifstream in("out.txt", std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(file, "ATTG\r\nTA ");
  EXPECT_EQ(SequenceRows(run.Backend.Last.Screen, 2), "ATTG|TA  ");
}

// At least a thousand changes are undone, back to the empty sequence, and
// all done again.
TEST(EditingKeys, AThousandChangesAndMoreAreUndoneAndRedone) {
  constexpr int Typed = 1200;
  harness::EditingKeys keys;
  harness::Run run;
  run.Backend.KeepFrames = false;
  run.Backend.KeepEvents = false;
  std::string typed;
  for (int i = 0; i < Typed; ++i) typed += "ACGT"[i * 7 % 4];
  std::string after;
  std::int32_t endAfter = 0;
  std::string undone;
  run.Backend.BeforeRead = [&] {
    if (run.Backend.Keys.size() == 2 * Typed + 2) after = Bases(), endAfter = core::EndPos;
    if (run.Backend.Keys.size() == Typed + 1) undone = Bases();
  };
  harness::RunEditor(run, Script({Answers({"Q", "", "", ""}), TypeText(typed), std::vector<PcKey>(Typed + 1, Undo),
                                  std::vector<PcKey>(Typed + 1, Redo)}));
  EXPECT_EQ(after, typed);
  EXPECT_EQ(endAfter, Typed + 1);
  EXPECT_EQ(undone, "");
  EXPECT_EQ(Bases(), typed);
  EXPECT_EQ(core::CurPos, Typed);  // on the last change
}

// Random edits on random sequences, some of them filling the buffer:
// undoing every change gives back every cell and EndPos as they were before
// the edits, and redoing them all every cell as it was after.
TEST(EditingKeys, UndoingEveryChangeGivesTheSequenceBeforeAndRedoingTheOneAfter) {
  harness::EditingKeys keys;
  std::mt19937 random(28);
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::vector<PcKey> single = {Ch('A'), Ch('C'), Ch('G'), Ch('T'), Ins,           Ins,      Del,
                                     Del,     KeyBackspace, KeyBackspace, KeyLeft, KeyRight, script::KeyUp,
                                     script::KeyDown, Home, End, PgUp, PgDn};
  for (int round = 0; round < 60; ++round) {
    std::string cells;
    const int length = round % 10 == 9 ? 9990 + below(11) : below(40);
    for (int i = 0; i < length; ++i) cells += "ACGT"[below(4)];
    std::vector<PcKey> edits;
    for (int k = 0; k < 40; ++k) {
      const int pick = below(static_cast<int>(single.size()) + 2);
      if (pick < static_cast<int>(single.size())) {
        edits.push_back(single[static_cast<std::size_t>(pick)]);
      } else if (pick == static_cast<int>(single.size())) {
        const std::string n = std::to_string(1 + below(length + 2));
        edits.insert(edits.end(), {Alt('r')});
        for (PcKey key : Script({TypeText(n + "\r"), {Ch("acgt"[below(4)])}, TypeText("\rq\r")})) edits.push_back(key);
      } else {
        for (PcKey key : Asked(std::to_string(1 + below(length + 3)))) edits.push_back(key);
      }
    }
    const std::size_t steps = edits.size() + 1;  // more than the changes made
    std::array<std::uint8_t, core::SeqCapacity> before{}, after{}, undone{};
    std::int32_t endBefore = 0, endAfter = 0, endUndone = 0;
    harness::Run run;
    run.Backend.KeepFrames = false;
    run.Backend.KeepEvents = false;
    run.Backend.BeforeRead = [&] {
      const std::size_t left = run.Backend.Keys.size();
      if (left == edits.size() + 2 * steps) before = core::SeqBuffer, endBefore = core::EndPos;
      if (left == 2 * steps) after = core::SeqBuffer, endAfter = core::EndPos;
      if (left == steps) undone = core::SeqBuffer, endUndone = core::EndPos;
    };
    harness::RunEditor(run,
                       Script({Answers({"Q", "", "", ""}), edits, std::vector<PcKey>(steps, Undo),
                               std::vector<PcKey>(steps, Redo)}),
                       files::OpenedFile{"seq.txt", cells});
    ASSERT_EQ(endBefore, length + 1) << round;
    EXPECT_TRUE(undone == before) << round;
    EXPECT_EQ(endUndone, endBefore) << round;
    EXPECT_TRUE(core::SeqBuffer == after) << round;
    EXPECT_EQ(core::EndPos, endAfter) << round;
  }
}

}  // namespace
