// The alignment is edlib's global one with its path. Where several paths
// cost the same, edlib's choice of where a gap goes is its own. Two
// neighbours swapped are found in every form such a path can give them (two
// changes, or a base missing and the same base extra with the bases between
// them letting the two meet) and kept together; every other gap is then
// moved as far towards the start as the cells allow, past matches and
// changes alike, so a base missing from a run is always reported at the
// run's first position.
#include "commands/check/compare.h"

#include <edlib.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace check {

namespace {

// Swap: each of the two columns of two neighbours swapped, one cell of each side.
enum class Column : std::uint8_t { Match, Change, FirstOnly, SecondOnly, Swap };

std::vector<Column> Align(const std::string& first, const std::string& second) {
  if (first.empty() || second.empty()) {
    std::vector<Column> columns(first.size(), Column::FirstOnly);
    columns.insert(columns.end(), second.size(), Column::SecondOnly);
    return columns;
  }
  const EdlibAlignConfig config = edlibNewAlignConfig(-1, EDLIB_MODE_NW, EDLIB_TASK_PATH, nullptr, 0);
  const auto freed = [](EdlibAlignResult* r) { edlibFreeAlignResult(*r); };
  EdlibAlignResult result = edlibAlign(first.data(), static_cast<int>(first.size()), second.data(),
                                       static_cast<int>(second.size()), config);
  const std::unique_ptr<EdlibAlignResult, decltype(freed)> owner(&result, freed);
  if (result.status != EDLIB_STATUS_OK || result.alignment == nullptr) throw std::runtime_error("the alignment failed");
  std::vector<Column> columns;
  columns.reserve(static_cast<std::size_t>(result.alignmentLength));
  for (int k = 0; k < result.alignmentLength; ++k) {
    switch (result.alignment[k]) {
      case EDLIB_EDOP_MATCH: columns.push_back(Column::Match); break;
      case EDLIB_EDOP_MISMATCH: columns.push_back(Column::Change); break;
      case EDLIB_EDOP_INSERT: columns.push_back(Column::FirstOnly); break;  // in the query, the first, alone
      default: columns.push_back(Column::SecondOnly); break;
    }
  }
  return columns;
}

// A swap found at column c, whose cells before it are i of the first and j of
// the second: how many columns it stands for, how many cells of each side
// they hold, and how many matches go before the two swapped cells.
struct FoundSwap {
  std::size_t Columns = 0;  // 0: no swap here
  std::size_t Cells = 0;
  std::size_t Before = 0;
};

// Two changes that cross ("TG" for "GT"), or a lone gap of one side and a
// lone gap of the other holding the same cell x with only matches between
// them, among which exactly one cell is not x: the gaps slide over the x's
// until they meet the other cell, and hold it swapped with x.
FoundSwap SwapAt(const std::vector<Column>& columns, std::size_t c, const std::string& first, const std::string& second,
                 std::size_t i, std::size_t j) {
  const Column kind = columns[c];
  if (kind == Column::Change) {
    if (c + 1 < columns.size() && columns[c + 1] == Column::Change && first[i] == second[j + 1] &&
        first[i + 1] == second[j])
      return {2, 2, 0};
    return {};
  }
  if (kind != Column::FirstOnly && kind != Column::SecondOnly) return {};
  if (c > 0 && columns[c - 1] == kind) return {};
  const bool firstGap = kind == Column::FirstOnly;
  const Column other = firstGap ? Column::SecondOnly : Column::FirstOnly;
  const std::string& gapSide = firstGap ? first : second;
  const std::string& matched = firstGap ? second : first;  // the matches' cells, read in the side without the gap
  const std::size_t at = firstGap ? i : j, from = firstGap ? j : i;
  const char x = gapSide[at];
  std::size_t end = c + 1, others = 0, before = 0;
  for (; end < columns.size() && columns[end] == Column::Match; ++end) {
    if (matched[from + (end - c - 1)] == x) {
      if (others == 0) ++before;
    } else {
      ++others;
    }
  }
  const std::size_t between = end - c - 1;
  if (others != 1 || end == columns.size() || columns[end] != other) return {};
  if (end + 1 < columns.size() && columns[end + 1] == other) return {};
  if (matched[from + between] != x) return {};
  return {between + 2, between + 1, before};
}

// The columns with every swap as two Swap columns.
std::vector<Column> FindSwaps(const std::vector<Column>& columns, const std::string& first, const std::string& second) {
  std::vector<Column> out;
  out.reserve(columns.size());
  std::size_t i = 0, j = 0;
  for (std::size_t c = 0; c < columns.size();) {
    const FoundSwap swap = SwapAt(columns, c, first, second, i, j);
    if (swap.Columns == 0) {
      const Column kind = columns[c++];
      if (kind != Column::SecondOnly) ++i;
      if (kind != Column::FirstOnly) ++j;
      out.push_back(kind);
      continue;
    }
    out.insert(out.end(), swap.Before, Column::Match);
    out.insert(out.end(), 2, Column::Swap);
    out.insert(out.end(), swap.Cells - swap.Before - 2, Column::Match);
    c += swap.Columns, i += swap.Cells, j += swap.Cells;
  }
  return out;
}

// Moves each gap (a run of columns holding cells of one side only) towards
// the start while the column before it (a match or a change) holds the
// gap's last cell in that side: that column then goes after the gap, which
// costs the same and aligns the same cells.
void MoveGapsToStart(std::vector<Column>& columns, const std::string& first, const std::string& second) {
  std::size_t i = 0, j = 0;  // the cells of each side before column c (before the gap, in a gap)
  for (std::size_t c = 0; c < columns.size();) {
    const Column kind = columns[c];
    if (kind == Column::Match || kind == Column::Change || kind == Column::Swap) {
      ++i, ++j, ++c;
      continue;
    }
    const bool inFirst = kind == Column::FirstOnly;
    const std::string& side = inFirst ? first : second;
    std::size_t begin = c, end = c;
    while (end < columns.size() && columns[end] == kind) ++end;
    for (;;) {
      std::size_t& at = inFirst ? i : j;  // the gap's first cell in its side
      if (begin > 0 && columns[begin - 1] == kind) {  // a gap of the same side reached: one gap
        --begin, --at;
        continue;
      }
      if (begin == 0 || (columns[begin - 1] != Column::Match && columns[begin - 1] != Column::Change) ||
          side[at - 1] != side[at + (end - begin) - 1])
        break;
      std::rotate(columns.begin() + static_cast<std::ptrdiff_t>(begin) - 1,
                  columns.begin() + static_cast<std::ptrdiff_t>(begin),
                  columns.begin() + static_cast<std::ptrdiff_t>(end));
      --begin, --end, --i, --j;
    }
    (inFirst ? i : j) += end - begin;
    c = end;
  }
}

}  // namespace

std::string Folded(std::string_view cells) {
  std::string out(cells);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::vector<Difference> Compare(std::string_view first, std::string_view second) {
  const std::string a = Folded(first), b = Folded(second);
  std::vector<Column> columns = FindSwaps(Align(a, b), a, b);
  MoveGapsToStart(columns, a, b);
  std::vector<Difference> differences;
  std::size_t i = 0, j = 0;
  for (std::size_t c = 0; c < columns.size();) {
    if (columns[c] == Column::Match) {
      ++i, ++j, ++c;
      continue;
    }
    Difference d{static_cast<std::int32_t>(i + 1), static_cast<std::int32_t>(j + 1), {}, {}};
    const std::size_t from = c;
    for (; c < columns.size() && columns[c] != Column::Match; ++c) {
      if (columns[c] != Column::SecondOnly) d.First += first[i++];
      if (columns[c] != Column::FirstOnly) d.Second += second[j++];
    }
    d.Swap = c - from == 2 && columns[from] == Column::Swap;
    differences.push_back(std::move(d));
  }
  return differences;
}

std::string ShownCell(std::uint8_t cell) {
  if (cell == ' ') return "_";
  if (cell == '-' || cell == '_' || cell == '\\') return {'\\', static_cast<char>(cell)};
  return std::string(1, static_cast<char>(cell));
}

std::string ShownCells(std::string_view cells) {
  if (cells.empty()) return "-";
  std::string out;
  for (char c : cells) out += ShownCell(static_cast<std::uint8_t>(c));
  return out;
}

std::string DifferenceLine(const Difference& difference) {
  return std::to_string(difference.FirstPos) + ' ' + std::to_string(difference.SecondPos) + ' ' +
         ShownCells(difference.First) + ' ' + ShownCells(difference.Second) + (difference.Swap ? " swapped" : "");
}

std::string SummaryLine(const std::vector<Difference>& differences) {
  if (differences.empty()) return "the same";
  std::size_t bases = 0;
  for (const Difference& d : differences) bases += std::max(d.First.size(), d.Second.size());
  return "differences: " + std::to_string(differences.size()) + " (" + std::to_string(bases) +
         (bases == 1 ? " base)" : " bases)");
}

std::string NamedList(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t k = 0; k < names.size() && k < NamedPositions; ++k) list += (k == 0 ? "" : ", ") + names[k];
  if (names.size() > NamedPositions) list += " and " + std::to_string(names.size() - NamedPositions) + " more";
  return list;
}

std::vector<std::string> ListingLines(const std::vector<Difference>& differences) {
  if (differences.empty()) return {SummaryLine(differences)};
  std::vector<std::string> lines{std::string(HeaderLine)};
  for (const Difference& d : differences) lines.push_back(DifferenceLine(d));
  lines.push_back(SummaryLine(differences));
  return lines;
}

}  // namespace check
