// Two typings compared as wholes: where they differ, as the listing gives it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "commands/check/compare.h"

namespace {

// One pair of typings and the listing expected for it. A line such as "3 3 g t" gives the place in
// the first, the place in the second, then what each holds there; "-" stands for a side with
// nothing and "_" for a blank cell.
struct AlignCase {
  const char* Name;
  std::string First;
  std::string Second;
  std::vector<std::string> Lines;  // the listing, its last line included
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AlignCase; a failure then prints the case's name.
void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.Name; }

class Alignments : public ::testing::TestWithParam<AlignCase> {};

TEST_P(Alignments, ListWhereTheTwoDiffer) {
  const AlignCase& c = GetParam();
  const std::vector<check::Difference> differences = check::Compare(c.First, c.Second);
  std::vector<std::string> lines;
  for (const check::Difference& d : differences) lines.push_back(check::DifferenceLine(d));
  // The count picks the wording: zero gives "the same", so two equal typings still list one line.
  lines.push_back(check::SummaryLine(differences.size()));
  EXPECT_EQ(lines, c.Lines);
}

// Where several alignments are equally short, the cases pin the leftmost: CAAAAT against CAAAT
// could lose any A, and the listing names base 2. The two places drift apart after a gap: in
// SeveralInOrder the G missing at 3 puts the second one behind, hence "6 5 - G".
INSTANTIATE_TEST_SUITE_P(
    Cases, Alignments,
    ::testing::Values(
        AlignCase{"TheSame", "ACGTACGT", "ACGTACGT", {"the same"}},
        AlignCase{"LettersWithoutRegardToCase", "ACGTacgt", "acgtACGT", {"the same"}},
        AlignCase{"BothEmpty", "", "", {"the same"}},
        AlignCase{"AChange", "ACGTACGT", "ACGTTCGT", {"5 5 A T", "differences: 1"}},
        AlignCase{"AChangeShownAsEachHoldsIt", "ACgT", "ACtT", {"3 3 g t", "differences: 1"}},
        AlignCase{"ABaseMissing", "ACGTACGT", "ACGACGT", {"4 4 T -", "differences: 1"}},
        AlignCase{"ABaseExtra", "ACGTACGT", "ACGTCACGT", {"5 5 - C", "differences: 1"}},
        AlignCase{"MissingFromARunAtItsStart", "CAAAAT", "CAAAT", {"2 2 A -", "differences: 1"}},
        AlignCase{"ExtraInARunAtItsStart", "GCCCA", "GCCCCA", {"2 2 - C", "differences: 1"}},
        AlignCase{"MissingFromARunWhateverItsCase", "CAaAAT", "CAAAT", {"2 2 A -", "differences: 1"}},
        AlignCase{"ARepeatAtItsStart", "CATATATG", "CATATG", {"2 2 AT -", "differences: 1"}},
        AlignCase{"ARunThatStartsTheSequence", "AAAAC", "AAAC", {"1 1 A -", "differences: 1"}},
        AlignCase{"ARunThatEndsTheSequence", "CTTT", "CTTTT", {"2 2 - T", "differences: 1"}},
        AlignCase{"AtTheStart", "ACGT", "TCGT", {"1 1 A T", "differences: 1"}},
        AlignCase{"MissingAtTheStart", "ACGT", "CGT", {"1 1 A -", "differences: 1"}},
        AlignCase{"MissingAtTheEnd", "ACGT", "ACG", {"4 4 T -", "differences: 1"}},
        AlignCase{"ExtraAtTheEnd", "ACG", "ACGT", {"4 4 - T", "differences: 1"}},
        AlignCase{"AdjacentOnOneLine", "ACGTACGT", "ACCAACGT", {"3 3 GT CA", "differences: 1"}},
        AlignCase{"SeveralInOrder", "ACGTTGCA", "ACTTGGCAA",
                  {"3 3 G -", "6 5 - G", "8 8 - A", "differences: 3"}},
        AlignCase{"FirstEmpty", "", "ACG", {"1 1 - ACG", "differences: 1"}},
        AlignCase{"SecondEmpty", "AC", "", {"1 1 AC -", "differences: 1"}},
        AlignCase{"ABlankCellShown", "AC GT", "ACAGT", {"3 3 _ A", "differences: 1"}}),
    [](const ::testing::TestParamInfo<AlignCase>& param) { return std::string(param.param.Name); });

// Typings as long as the editor holds, with a few slips of each kind: each
// slip found where it was made, and nothing else.
TEST(Alignments, AFullSequenceWithSlips) {
  std::string first;
  // A fixed seed makes every run build the same sequence; the unsigned arithmetic wraps by
  // definition.
  std::uint32_t state = 7;
  for (int i = 0; i < 10000; ++i) {
    state = state * 1103515245u + 12345u;
    first += "ACGT"[(state >> 16) % 4];
  }
  std::string second = first;
  // The slips are made from the back forwards, so each index still counts in the first's own
  // places. The choice of letter guarantees a real change.
  second[8999] = second[8999] == 'A' ? 'C' : 'A';  // base 9000 changed
  second.erase(4999, 1);                            // base 5000 missing
  // N occurs nowhere else, so this slip can only align at 1001. It also makes up for the erased
  // base, which puts base 9000 at the same place in both again.
  second.insert(1000, "N");                         // an extra base after base 1000
  const std::vector<check::Difference> differences = check::Compare(first, second);
  // Stops the test here on a wrong count, before the elements are indexed.
  ASSERT_EQ(differences.size(), 3u);
  EXPECT_EQ(differences[0], (check::Difference{1001, 1001, "", "N"}));
  EXPECT_EQ(differences[1].Second, "");
  EXPECT_EQ(differences[1].First, first.substr(static_cast<std::size_t>(differences[1].FirstPos - 1), 1));
  // The erased base may lie in a run or repeat, where the leftmost equal place is reported, so
  // only an upper bound is certain.
  EXPECT_LE(differences[1].FirstPos, 5000);
  EXPECT_EQ(differences[2], (check::Difference{9000, 9000, first.substr(8999, 1), second.substr(8999, 1)}));
}

}  // namespace
