// Two typings of one sequence compared as wholes: aligned by edit distance
// (a base changed, a base only in the first, a base only in the second),
// letters without regard to case, and the places where they differ listed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace check {

// One place where the two differ: a run of alignment columns that are not
// matches. A side that holds nothing there is given the position of the
// base that follows the gap in it (one past its end at the end).
struct Difference {
  std::int32_t FirstPos = 0;   // 1-based
  std::int32_t SecondPos = 0;
  std::string First;           // the cells the first holds there, as they are
  std::string Second;
  bool Swap = false;           // two neighbours swapped, and nothing else
  friend bool operator==(const Difference&, const Difference&) = default;
};

// The differences, in order. A base missing or extra where it could stand
// anywhere in a run of the same base (or of the same repeat) is placed at the
// run's start, a change beside it or not; two neighbours swapped are one
// difference. Throws std::runtime_error when the alignment fails.
std::vector<Difference> Compare(std::string_view first, std::string_view second);

// The listing of the differences: the line naming the columns, a line for
// each difference, the last line; or only "the same".
std::vector<std::string> ListingLines(const std::vector<Difference>& differences);

// The first line, which names the columns and starts with no digit.
inline constexpr std::string_view HeaderLine = "POS1 POS2 BASES1 BASES2";
// A difference as one line, without a line end: "12 12 A G", and after a
// swap " swapped" ("5 5 TG GT swapped").
std::string DifferenceLine(const Difference& difference);
// The last line, never starting with a digit: the differences and the bases
// they hold, each counting its longer side ("differences: 3 (62 bases)"), or
// "the same".
std::string SummaryLine(const std::vector<Difference>& differences);

inline constexpr std::size_t NamedPositions = 20;  // at most, in a list of a last line
// The first NamedPositions of the names joined by ", ", then how many more
// (" and 5 more").
std::string NamedList(const std::vector<std::string>& names);

// What a side shows for its cells in a line: "-" for none; each cell as it
// is, but a blank as "_" and the cells "-", "_" and "\" written after a
// "\", so that no cell is ever taken for nothing or for a blank.
std::string ShownCells(std::string_view cells);
// What one cell shows.
std::string ShownCell(std::uint8_t cell);

// The cells with the capitals A to Z as small letters, as typings are
// compared: every other byte as it is.
std::string Folded(std::string_view cells);

}  // namespace check
