// Two typings compared as wholes: where they differ, as the listing gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "commands/check/compare.h"

namespace {

struct AlignCase {
  const char* Name;
  std::string First;
  std::string Second;
  std::vector<std::string> Lines;  // the listing, its last line included
};

void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.Name; }

class Alignments : public ::testing::TestWithParam<AlignCase> {};

TEST_P(Alignments, ListWhereTheTwoDiffer) {
  const AlignCase& c = GetParam();
  const std::vector<check::Difference> differences = check::Compare(c.First, c.Second);
  std::vector<std::string> lines;
  for (const check::Difference& d : differences) lines.push_back(check::DifferenceLine(d));
  lines.push_back(check::SummaryLine(differences));
  EXPECT_EQ(lines, c.Lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Alignments,
    ::testing::Values(
        AlignCase{"TheSame", "ACGTACGT", "ACGTACGT", {"the same"}},
        AlignCase{"LettersWithoutRegardToCase", "ACGTacgt", "acgtACGT", {"the same"}},
        AlignCase{"BothEmpty", "", "", {"the same"}},
        AlignCase{"AChange", "ACGTACGT", "ACGTTCGT", {"5 5 A T", "differences: 1 (1 base)"}},
        AlignCase{"AChangeShownAsEachHoldsIt", "ACgT", "ACtT", {"3 3 g t", "differences: 1 (1 base)"}},
        AlignCase{"ABaseMissing", "ACGTACGT", "ACGACGT", {"4 4 T -", "differences: 1 (1 base)"}},
        AlignCase{"ABaseExtra", "ACGTACGT", "ACGTCACGT", {"5 5 - C", "differences: 1 (1 base)"}},
        AlignCase{"MissingFromARunAtItsStart", "CAAAAT", "CAAAT", {"2 2 A -", "differences: 1 (1 base)"}},
        AlignCase{"ExtraInARunAtItsStart", "GCCCA", "GCCCCA", {"2 2 - C", "differences: 1 (1 base)"}},
        AlignCase{"MissingFromARunWhateverItsCase", "CAaAAT", "CAAAT", {"2 2 A -", "differences: 1 (1 base)"}},
        AlignCase{"ARepeatAtItsStart", "CATATATG", "CATATG", {"2 2 AT -", "differences: 1 (2 bases)"}},
        AlignCase{"ARunThatStartsTheSequence", "AAAAC", "AAAC", {"1 1 A -", "differences: 1 (1 base)"}},
        AlignCase{"ARunThatEndsTheSequence", "CTTT", "CTTTT", {"2 2 - T", "differences: 1 (1 base)"}},
        AlignCase{"AtTheStart", "ACGT", "TCGT", {"1 1 A T", "differences: 1 (1 base)"}},
        AlignCase{"MissingAtTheStart", "ACGT", "CGT", {"1 1 A -", "differences: 1 (1 base)"}},
        AlignCase{"MissingAtTheEnd", "ACGT", "ACG", {"4 4 T -", "differences: 1 (1 base)"}},
        AlignCase{"ExtraAtTheEnd", "ACG", "ACGT", {"4 4 - T", "differences: 1 (1 base)"}},
        AlignCase{"AdjacentOnOneLine", "ACGTACGT", "ACCAACGT", {"3 3 GT CA", "differences: 1 (2 bases)"}},
        AlignCase{"SeveralInOrder", "ACGTTGCA", "ACTTGGCAA",
                  {"3 3 G -", "6 5 - G", "8 8 - A", "differences: 3 (3 bases)"}},
        AlignCase{"FirstEmpty", "", "ACG", {"1 1 - ACG", "differences: 1 (3 bases)"}},
        AlignCase{"SecondEmpty", "AC", "", {"1 1 AC -", "differences: 1 (2 bases)"}},
        AlignCase{"ABlankCellShown", "AC GT", "ACAGT", {"3 3 _ A", "differences: 1 (1 base)"}},
        // No cell is shown as "-" (nothing) or "_" (a blank): such cells, and "\\", are written after a "\\".
        AlignCase{"AMinusCellIsNotNothing", "AC-GT", "ACGT", {"3 3 \\- -", "differences: 1 (1 base)"}},
        AlignCase{"AnUnderscoreCellIsNotABlank", "AC_GT", "AC GT", {"3 3 \\_ _", "differences: 1 (1 base)"}},
        AlignCase{"ABackslashCell", "A\\C", "AGC", {"2 2 \\\\ G", "differences: 1 (1 base)"}},
        // Two neighbours swapped: one line, said to be a swap, wherever the
        // alignment put its two gaps.
        AlignCase{"ASwap", "ACGATGCA", "ACGAGTCA", {"5 5 TG GT swapped", "differences: 1 (2 bases)"}},
        AlignCase{"ASwapInARun", "AGGT", "AGTG", {"3 3 GT TG swapped", "differences: 1 (2 bases)"}},
        AlignCase{"ASwapAtTheStart", "TGCA", "GTCA", {"1 1 TG GT swapped", "differences: 1 (2 bases)"}},
        AlignCase{"ASwapAtTheEnd", "ACTG", "ACGT", {"3 3 TG GT swapped", "differences: 1 (2 bases)"}},
        AlignCase{"ABaseSwappedAcrossARun", "AAAAACAAA", "AAAACAAAA", {"5 5 AC CA swapped", "differences: 1 (2 bases)"}},
        // A run's missing or extra base at the run's start, a change beside it too.
        AlignCase{"MissingFromARunBesideAChange", "CAAAAT", "CAAGT", {"2 2 A -", "5 4 A G", "differences: 2 (2 bases)"}},
        AlignCase{"ExtraInARunBesideAChange", "CAAGT", "CAAAAT", {"2 2 - A", "4 5 G A", "differences: 2 (2 bases)"}},
        // Each line counts its longer side.
        AlignCase{"ASkippedLineCountsItsBases", "ACGT" + std::string(60, 'C') + "GATTACA", "ACGTGAATACAG",
                  {"5 5 " + std::string(60, 'C') + " -", "67 7 T A", "72 12 - G", "differences: 3 (62 bases)"}}),
    [](const ::testing::TestParamInfo<AlignCase>& param) { return std::string(param.param.Name); });

// The whole listing: a first line naming the columns, which starts with no
// digit, then the differences and the sum; two the same are only that.
TEST(Alignments, TheListingNamesItsColumnsFirst) {
  EXPECT_EQ(check::ListingLines(check::Compare("ACGT", "AGT")),
            (std::vector<std::string>{"POS1 POS2 BASES1 BASES2", "2 2 C -", "differences: 1 (1 base)"}));
  EXPECT_EQ(check::ListingLines(check::Compare("ACGT", "acgt")), (std::vector<std::string>{"the same"}));
}

// Edit distance, letters without regard to case, the plain way.
std::size_t Distance(std::string_view a, std::string_view b) {
  const auto same = [](char x, char y) { return std::tolower(x) == std::tolower(y); };
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), 0);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// Many short typings, rich in runs and repeats: the differences rebuild the
// second from the first with the same bases between them, cost no more than
// the edit distance, and no gap could move towards the start.
TEST(Alignments, AlwaysAnOptimalAlignmentWithEveryGapAtItsStart) {
  std::uint32_t state = 3;
  const auto next = [&state](std::uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  for (int round = 0; round < 2000; ++round) {
    const std::string_view letters = round % 2 == 0 ? "Aa" "C" : "ACGT";
    std::string first, second;
    for (std::uint32_t k = next(14); k > 0; --k) first += letters[next(static_cast<std::uint32_t>(letters.size()))];
    for (std::uint32_t k = next(14); k > 0; --k) second += letters[next(static_cast<std::uint32_t>(letters.size()))];
    SCOPED_TRACE(first + " / " + second);
    std::size_t i = 0, j = 0, cost = 0;  // cells of each before the next difference
    for (const check::Difference& d : check::Compare(first, second)) {
      const auto from = static_cast<std::size_t>(d.FirstPos - 1), to = static_cast<std::size_t>(d.SecondPos - 1);
      ASSERT_EQ(from - i, to - j);  // the same bases between two differences
      ASSERT_EQ(Distance(first.substr(i, from - i), second.substr(j, to - j)), 0u);
      ASSERT_EQ(first.substr(from, d.First.size()), d.First);
      ASSERT_EQ(second.substr(to, d.Second.size()), d.Second);
      if (d.Swap) {
        ASSERT_EQ(d.First.size(), 2u);
        EXPECT_NE(std::tolower(d.First[0]), std::tolower(d.First[1]));
        EXPECT_EQ(std::tolower(d.First[0]), std::tolower(d.Second[1]));
        EXPECT_EQ(std::tolower(d.First[1]), std::tolower(d.Second[0]));
      }
      const std::string& gap = d.First.empty() ? d.Second : d.First;
      if ((d.First.empty() || d.Second.empty()) && from > i) {
        EXPECT_NE(std::tolower(first[from - 1]), std::tolower(gap.back())) << "a gap that could move";
      }
      cost += Distance(d.First, d.Second);
      i = from + d.First.size(), j = to + d.Second.size();
    }
    ASSERT_EQ(first.size() - i, second.size() - j);
    ASSERT_EQ(Distance(first.substr(i), second.substr(j)), 0u);
    EXPECT_EQ(cost, Distance(first, second));
  }
}

// Typings as long as the editor holds, with a few slips of each kind: each
// slip found where it was made, and nothing else.
TEST(Alignments, AFullSequenceWithSlips) {
  std::string first;
  std::uint32_t state = 7;
  for (int i = 0; i < 10000; ++i) {
    state = state * 1103515245u + 12345u;
    first += "ACGT"[(state >> 16) % 4];
  }
  std::string second = first;
  second[8999] = second[8999] == 'A' ? 'C' : 'A';  // base 9000 changed
  second.erase(4999, 1);                            // base 5000 missing
  second.insert(1000, "N");                         // an extra base after base 1000
  const std::vector<check::Difference> differences = check::Compare(first, second);
  ASSERT_EQ(differences.size(), 3u);
  EXPECT_EQ(differences[0], (check::Difference{1001, 1001, "", "N"}));
  EXPECT_EQ(differences[1].Second, "");
  EXPECT_EQ(differences[1].First, first.substr(static_cast<std::size_t>(differences[1].FirstPos - 1), 1));
  EXPECT_LE(differences[1].FirstPos, 5000);
  EXPECT_EQ(differences[2], (check::Difference{9000, 9000, first.substr(8999, 1), second.substr(8999, 1)}));
}

}  // namespace
