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
  friend bool operator==(const Difference&, const Difference&) = default;
};

// The differences, in order. A base missing or extra where it could stand
// anywhere in a run of the same base (or of the same repeat) is placed at the
// run's start. Throws std::runtime_error when the alignment fails.
std::vector<Difference> Compare(std::string_view first, std::string_view second);

// A difference as one line, without a line end: "12 12 A G". A side holding
// nothing is "-", a blank cell "_".
std::string DifferenceLine(const Difference& difference);
// The last line of a listing, never starting with a digit: "differences: 3",
// or "the same".
std::string SummaryLine(std::size_t count);

// What a side shows for its cells in a line.
std::string ShownCells(std::string_view cells);

}  // namespace check
