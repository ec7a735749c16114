// A second typing checked as it is typed, in the whole editor: the speech
// runs and sounds after each base, the screen as without the check, and the
// line that counts the differences at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "commands/check/verify.h"
#include "editor/editor.h"
#include "harness.h"
#include "pc/pckeys.h"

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

// The same, shorter: what was said, "!" for the disagreement signal, "tick" for a tick.
std::vector<std::string> Said(const script::ScriptBackend& backend, std::uint8_t firstBase) {
  const Heard heard = HeardAfter(backend, firstBase);
  std::vector<std::string> said;
  for (std::size_t k = 0; k < heard.size();) {
    const auto starts = [&](const Heard& sound) {
      return heard.size() - k >= sound.size() && std::equal(sound.begin(), sound.end(), heard.begin() + k);
    };
    if (starts(Disagreement)) {
      said.push_back("!");
      k += Disagreement.size();
    } else if (starts(Tick)) {
      said.push_back("tick");
      k += Tick.size();
    } else {
      if (heard[k].starts_with("say ")) said.push_back(heard[k].substr(4));
      ++k;
    }
  }
  return said;
}

// Each word of the text, split at blanks.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) words.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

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
  EXPECT_EQ(check::Summary("first.txt"), "nucleopad: 2 differences from first.txt in 5 bases: 3 changed, 5 extra");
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
  EXPECT_EQ(check::Summary("first.txt"), "nucleopad: no differences from first.txt in 4 bases");
}

// Slips of every kind, each typed against the same first typing: each is
// signalled once, at the base where it shows, the bases after it compared
// at the place it shifted them to; the last line names it by its place in
// the typing and its kind.
const std::string SlipFirst = "GACTAGCATG";

struct SlipCase {
  const char* Name;
  std::string Typed;
  std::string Said;  // every base as typed, then after a slip its position and "!"
  std::string Named; // the end of the last line
};

void PrintTo(const SlipCase& c, std::ostream* os) { *os << c.Name; }

class Slips : public ::testing::TestWithParam<SlipCase> {};

TEST_P(Slips, SignalledOnceWhereTheyShowAndNamedAtTheEnd) {
  const SlipCase& c = GetParam();
  Verifying verifying(SlipFirst);
  harness::Run run;
  harness::RunEditor(run, Script({harness::DefaultStart(), TypeText(c.Typed), {KeyEsc, KeyEnter}}));
  ASSERT_TRUE(run.Finished);
  EXPECT_EQ(Said(run.Backend, static_cast<std::uint8_t>(c.Typed.front())), Words(c.Said));
  EXPECT_EQ(check::Summary("first.txt"), "nucleopad: " + c.Named);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Slips,
    ::testing::Values(
        SlipCase{"None", "GACTAGCATG", "G A C T A G C A T G", "no differences from first.txt in 10 bases"},
        SlipCase{"ChangedAtTheStart", "TACTAGCATG", "T 1 ! A C T A G C A T G",
                 "1 difference from first.txt in 10 bases: 1 changed"},
        SlipCase{"ChangedInTheMiddle", "GACTCGCATG", "G A C T C 5 ! G C A T G",
                 "1 difference from first.txt in 10 bases: 5 changed"},
        SlipCase{"ChangedAtTheEnd", "GACTAGCATC", "G A C T A G C A T C 10 !",
                 "1 difference from first.txt in 10 bases: 10 changed"},
        SlipCase{"MissingAtTheStart", "ACTAGCATG", "A 1 ! C T A G C A T G",
                 "1 difference from first.txt in 9 bases: 1 missing"},
        SlipCase{"MissingInTheMiddle", "GACTGCATG", "G A C T G 5 ! C A T G",
                 "1 difference from first.txt in 9 bases: 5 missing"},
        // Nothing typed after it shows it while typing.
        SlipCase{"MissingAtTheEnd", "GACTAGCAT", "G A C T A G C A T",
                 "1 difference from first.txt in 9 bases: 10 missing"},
        SlipCase{"ExtraAtTheStart", "CGACTAGCATG", "C 1 ! G A C T A G C A T G",
                 "1 difference from first.txt in 11 bases: 1 extra"},
        SlipCase{"ExtraInTheMiddle", "GACTATGCATG", "G A C T A T 6 ! G C A T G",
                 "1 difference from first.txt in 11 bases: 6 extra"},
        SlipCase{"ExtraAtTheEnd", "GACTAGCATGA", "G A C T A G C A T G A 11 !",
                 "1 difference from first.txt in 11 bases: 11 extra"},
        SlipCase{"SwappedAtTheStart", "AGCTAGCATG", "A 1 ! G C T A G C A T G",
                 "1 difference from first.txt in 10 bases: 1 swapped"},
        SlipCase{"SwappedInTheMiddle", "GACATGCATG", "G A C A 4 ! T G C A T G",
                 "1 difference from first.txt in 10 bases: 4 swapped"},
        SlipCase{"SwappedAtTheEnd", "GACTAGCAGT", "G A C T A G C A G 9 ! T",
                 "1 difference from first.txt in 10 bases: 9 swapped"},
        SlipCase{"AChangeThenAMissingBaseTwoOn", "GAGTGCATG", "G A G 3 ! T G 5 ! C A T G",
                 "2 differences from first.txt in 9 bases: 3 changed, 5 missing"},
        SlipCase{"TwoBasesMissingTogether", "GACTAATG", "G A C T A A 6 ! T 7 ! G",
                 "1 difference from first.txt in 8 bases: 6 missing (2 bases)"},
        SlipCase{"AllOfThem", "AGCTGGCATGA", "A 1 ! G C T G 5 ! G C A T G A 11 !",
                 "3 differences from first.txt in 11 bases: 1 swapped, 5 changed, 11 extra"}),
    [](const ::testing::TestParamInfo<SlipCase>& param) { return std::string(param.param.Name); });

// A slip mended with the editing keys, and a change undone and done again:
// each checked as a typed base is, the place followed as the cells move.
struct MendCase {
  const char* Name;
  std::vector<pc::PcKey> Keys;  // after the start; then Esc and Enter
  std::string Said;
  std::string Made;  // where the last line says the typing was made to agree
};

void PrintTo(const MendCase& c, std::ostream* os) { *os << c.Name; }

class Mends : public ::testing::TestWithParam<MendCase> {};

TEST_P(Mends, EachChangeCheckedAndThePlaceFollowed) {
  const MendCase& c = GetParam();
  harness::EditingKeys keys;
  Verifying verifying(SlipFirst);
  harness::Run run;
  harness::RunEditor(run, Script({harness::DefaultStart(), c.Keys, {KeyEsc, KeyEnter}}));
  ASSERT_TRUE(run.Finished);
  EXPECT_EQ(Said(run.Backend, 'G'), Words(c.Said));
  EXPECT_EQ(check::Summary("first.txt"), "nucleopad: no differences from first.txt in 10 bases; made to agree: " +
                                             c.Made + "; check them against the source");
}

const pc::PcKey Ins = script::Ext(pc::scan::Insert);
const pc::PcKey Del = script::Ext(pc::scan::Delete);
const pc::PcKey End = script::Ext(pc::scan::End);

INSTANTIATE_TEST_SUITE_P(
    Cases, Mends,
    ::testing::Values(
        MendCase{"AMissingBaseInserted",
                 Script({TypeText("GACTG"), {KeyLeft, Ins}, TypeText("A"), {Ins, End}, TypeText("CATG")}),
                 "G A C T G 5 ! A C A T G", "5"},
        MendCase{"AnExtraBaseDeleted", Script({TypeText("GACTAT"), {KeyLeft, Del}, TypeText("GCATG")}),
                 "G A C T A T 6 ! T G C A T G", "6"},
        MendCase{"AChangedBaseTakenBack", Script({TypeText("GACTC"), {script::KeyBackspace}, TypeText("AGCATG")}),
                 "G A C T C 5 ! C A G C A T G", "5"},
        MendCase{"AMendUndoneAndDoneAgain",
                 Script({TypeText("GACTC"), {KeyLeft}, TypeText("A"), {script::Alt('u'), script::Alt('e'), End},
                         TypeText("GCATG")}),
                 "G A C T C 5 ! A tick C 5 ! A G C A T G", "5"},
        MendCase{"AnInsertionUndoneAndDoneAgain",
                 Script({TypeText("GACTG"), {KeyLeft, Ins}, TypeText("A"),
                         {Ins, script::Alt('u'), script::Alt('e'), End}, TypeText("CATG")}),
                 "G A C T G 5 ! A G 5 ! A C A T G", "5"}),
    [](const ::testing::TestParamInfo<MendCase>& param) { return std::string(param.param.Name); });

// A base that disagreed, typed again to agree: the last line counts no
// difference, but names the place, where the first typing may be the one
// that is wrong.
TEST(Verify, APlaceMadeToAgreeIsNamed) {
  Verifying verifying("ACGT");
  harness::Run run;
  harness::RunEditor(run, Script({harness::DefaultStart(), TypeText("ACC"), {KeyLeft}, TypeText("GT"),
                                  {KeyEsc, KeyEnter}}));
  EXPECT_EQ(Said(run.Backend, 'A'), Words("A C C 3 ! G tick T"));
  EXPECT_EQ(check::Summary("first.txt"),
            "nucleopad: no differences from first.txt in 4 bases; made to agree: 3; check them against the source");
}

// A place that still differs is not among those made to agree.
TEST(Verify, APlaceThatStillDiffersIsOnlyADifference) {
  Verifying verifying("ACGTACGT");
  harness::Run run;
  harness::RunEditor(run, Script({harness::DefaultStart(), TypeText("ACC"), {KeyLeft}, TypeText("GTAGGT"),
                                  {KeyEsc, KeyEnter}}));
  EXPECT_EQ(Said(run.Backend, 'A'), Words("A C C 3 ! G tick T A G 6 ! G T"));
  EXPECT_EQ(check::Summary("first.txt"),
            "nucleopad: 1 difference from first.txt in 8 bases: 6 changed; made to agree: 3; "
            "check them against the source");
}

// A FullRead replacement is checked as a typed base is: where it differs
// from the first, its position and the signal; one that mends a slip counts
// as made to agree.
TEST(Verify, AFullReadReplacementIsCheckedAsATypedBase) {
  Verifying verifying("GACTAGCATG");
  harness::Run run;
  const std::vector<pc::PcKey> replace4 = Script({{script::Alt('r')}, TypeText("4"), {KeyEnter}});
  harness::RunEditor(run, Script({harness::DefaultStart(), TypeText("GACTAGCATG"), replace4, TypeText("A"),
                                  TypeText("q"), {KeyEnter}, {KeyEsc, KeyEnter}}));
  EXPECT_EQ(Said(run.Backend, 'G'), Words("G A C T A G C A T G 4 !"));
  EXPECT_EQ(check::Summary("first.txt"), "nucleopad: 1 difference from first.txt in 10 bases: 4 changed");

  harness::Run mended;
  Verifying again("GACTAGCATG");
  harness::RunEditor(mended, Script({harness::DefaultStart(), TypeText("GACAAGCATG"), replace4, TypeText("T"),
                                     TypeText("q"), {KeyEnter}, {KeyEsc, KeyEnter}}));
  EXPECT_EQ(Said(mended.Backend, 'G'), Words("G A C A 4 ! A G C A T G"));
  EXPECT_EQ(check::Summary("first.txt"),
            "nucleopad: no differences from first.txt in 10 bases; made to agree: 4; check them against the source");
}

// The fewest slips, the plain way: every cell of the table, a swap of two
// different neighbours one slip.
std::vector<std::int32_t> PlainSlipCounts(const std::string& typed, const std::string& first) {
  const std::size_t n = typed.size(), m = first.size();
  std::vector<std::vector<std::int32_t>> d(n + 1, std::vector<std::int32_t>(m + 1));
  std::vector<std::int32_t> counts(n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    for (std::size_t j = 0; j <= m; ++j) {
      if (i == 0 || j == 0) {
        d[i][j] = static_cast<std::int32_t>(i + j);
        continue;
      }
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (typed[i - 1] == first[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && typed[i - 1] != typed[i - 2] && typed[i - 1] == first[j - 2] &&
          typed[i - 2] == first[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
    counts[i] = *std::min_element(d[i].begin(), d[i].end());
  }
  return counts;
}

// Typings with slips of every kind, a few with a long stretch left out or
// typed twice, so that the count needs a wide band.
TEST(Verify, SlipCountsAreTheFewestSlips) {
  std::uint32_t state = 11;
  const auto next = [&state](std::uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  for (int round = 0; round < 300; ++round) {
    std::string first;
    for (std::uint32_t k = 40 + next(120); k > 0; --k) first += "ACGT"[next(4)];
    std::string typed = first;
    for (std::uint32_t k = next(6); k > 0 && typed.size() > 2; --k) {
      const std::size_t at = next(static_cast<std::uint32_t>(typed.size() - 1));
      switch (next(4)) {
        case 0: typed[at] = "ACGT"[next(4)]; break;
        case 1: typed.erase(at, 1); break;
        case 2: typed.insert(at, 1, "ACGT"[next(4)]); break;
        default: std::swap(typed[at], typed[at + 1]); break;
      }
    }
    if (round % 10 == 0) typed.erase(typed.size() / 3, 30 + next(10));
    if (round % 10 == 5) typed.insert(typed.size() / 3, typed.substr(0, 35));
    if (round % 7 == 0) typed[0] = 'a';
    SCOPED_TRACE(first + " / " + typed);
    std::string folded = typed;
    for (char& c : folded) c = static_cast<char>(std::toupper(c));
    ASSERT_EQ(check::SlipCounts(typed, first), PlainSlipCounts(folded, first));
  }
}

// The notice of a change to the cells, as the editing keys give it: the
// cells checked are those now at the change, and a place signalled moves
// with the cells after it.
struct NoticeRun {
  script::ScriptBackend Backend{{}};
  NoticeRun() { harness::FreshScreen(Backend); }
  // The cells as they now stand, and the notice of how they changed.
  void Change(std::string_view cells, std::int32_t pos, std::int32_t removed, std::int32_t added) {
    core::SeqBuffer.fill(' ');
    std::copy(cells.begin(), cells.end(), core::SeqBuffer.begin());
    core::EndPos = static_cast<std::int32_t>(cells.size()) + 1;
    check::CellsChanged(pos, removed, added);
  }
  std::vector<std::string> Said() const {
    std::vector<std::string> said;
    for (const auto& e : Backend.Events) {
      if (e.Kind == Kind::Run) said.push_back(e.Argv.back());
      if (e.Kind == Kind::StartTone && e.Hz == check::DisagreeHighHz) said.push_back("!");
    }
    return said;
  }
};

TEST(Verify, AMissingBaseInsertedBringsThePlaceBack) {
  Verifying verifying("ACGTACGT");
  NoticeRun run;
  run.Change("ACGA", 4, 1, 1);      // T left out: the A after it shows it
  run.Change("ACGAC", 5, 1, 1);     // then agrees one place on
  run.Change("ACGTAC", 4, 0, 1);    // the T inserted: agrees
  run.Change("ACGTACG", 7, 1, 1);
  EXPECT_EQ(run.Said(), Words("4 !"));
  EXPECT_EQ(check::Summary("first.txt"),
            "nucleopad: 1 difference from first.txt in 7 bases: 8 missing; made to agree: 4; "
            "check them against the source");
}

TEST(Verify, AnExtraBaseDeletedBringsThePlaceBack) {
  Verifying verifying("ACGTACGT");
  NoticeRun run;
  run.Change("ACGTG", 5, 1, 1);       // an extra G
  run.Change("ACGTGA", 6, 1, 1);      // agrees one place back
  run.Change("ACGTA", 5, 1, 0);       // the G deleted: the A now there agrees
  run.Change("ACGTCA", 5, 0, 1);      // a C inserted where none belongs
  run.Change("ACGTA", 5, 1, 0);       // and deleted again
  EXPECT_EQ(run.Said(), Words("5 ! 5 !"));
  EXPECT_EQ(check::Summary("first.txt"),
            "nucleopad: 1 difference from first.txt in 5 bases: 6 missing (3 bases); made to agree: 5; "
            "check them against the source");
}

TEST(Verify, APlaceSignalledMovesWithItsCell) {
  Verifying verifying("ACGTACGT");
  NoticeRun run;
  run.Change("ACGTAC", 6, 1, 1);
  run.Change("ACGTACC", 7, 1, 1);     // C for G: signalled at 7
  run.Change("ACCGTACC", 3, 0, 1);    // a C inserted at 3: signalled, and the 7 is now at 8
  run.Change("ACGTACC", 3, 1, 0);     // deleted again: back at 7
  EXPECT_EQ(run.Said(), Words("7 ! 3 !"));
  EXPECT_EQ(check::Summary("first.txt"),
            "nucleopad: 1 difference from first.txt in 7 bases: 7 changed (1 typed for 2); made to agree: 3; "
            "check them against the source");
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

// Twenty-five bases changed, one in every eight.
std::string Changed(std::string bases) {
  for (std::size_t k = 3; k < bases.size(); k += 8) bases[k] = 'G';
  return bases;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Summaries,
    ::testing::Values(
        SummaryCase{"OneOfOne", "A", "C", "nucleopad: 1 difference from first.txt in 1 base: 1 changed"},
        SummaryCase{"NothingTyped", "ACG", "", "nucleopad: 1 difference from first.txt in 0 bases: 1 missing (3 bases)"},
        SummaryCase{"BothEmpty", "", "", "nucleopad: no differences from first.txt in 0 bases"},
        SummaryCase{"TypedPastTheFirst", "AC", "ACGT", "nucleopad: 1 difference from first.txt in 4 bases: 3 extra (2 bases)"},
        SummaryCase{"ABlankOfTheFirstPastTheTyping", "AC G", "AC",
                    "nucleopad: 1 difference from first.txt in 2 bases: 3 missing (2 bases)"},
        SummaryCase{"ABlankTypedPast", "ACGT", "AC T", "nucleopad: 1 difference from first.txt in 4 bases: 3 changed"},
        SummaryCase{"ALineMissing", "ACGT" + Many('C', 60) + "TA", "ACGTTA",
                    "nucleopad: 1 difference from first.txt in 6 bases: 5 missing (60 bases)"},
        SummaryCase{"MoreTypedThanTheFirstHolds", "ACGTA", "ACTTTA",
                    "nucleopad: 1 difference from first.txt in 6 bases: 3 changed (2 typed for 1)"},
        SummaryCase{"TwentyNamedThenHowManyMore", Many('A', 200), Changed(Many('A', 200)),
                    "nucleopad: 25 differences from first.txt in 200 bases: 4 changed, 12 changed, 20 changed, "
                    "28 changed, 36 changed, 44 changed, 52 changed, 60 changed, 68 changed, 76 changed, "
                    "84 changed, 92 changed, 100 changed, 108 changed, 116 changed, 124 changed, 132 changed, "
                    "140 changed, 148 changed, 156 changed and 5 more"}),
    [](const ::testing::TestParamInfo<SummaryCase>& param) { return std::string(param.param.Name); });

}  // namespace
