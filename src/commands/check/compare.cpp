// The alignment is edlib's global one with its path. Where several paths
// cost the same, edlib's choice of where a gap goes is its own; every gap is
// then moved as far towards the start as the cells allow, so a base missing
// from a run is always reported at the run's first position.
#include "commands/check/compare.h"

#include <edlib.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace check {

namespace {

enum class Column : std::uint8_t { Match, Change, FirstOnly, SecondOnly };

std::string Folded(std::string_view cells) {
  std::string out(cells);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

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

// Moves each gap (a run of columns holding cells of one side only) towards
// the start while the match before it holds the gap's last cell: the match
// then goes after the gap, which costs the same and aligns the same cells.
void MoveGapsToStart(std::vector<Column>& columns, const std::string& first, const std::string& second) {
  std::size_t i = 0, j = 0;  // the cells of each side before column c (before the gap, in a gap)
  for (std::size_t c = 0; c < columns.size();) {
    const Column kind = columns[c];
    if (kind == Column::Match || kind == Column::Change) {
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
      if (begin == 0 || columns[begin - 1] != Column::Match || side[at - 1] != side[at + (end - begin) - 1]) break;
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

std::vector<Difference> Compare(std::string_view first, std::string_view second) {
  const std::string a = Folded(first), b = Folded(second);
  std::vector<Column> columns = Align(a, b);
  MoveGapsToStart(columns, a, b);
  std::vector<Difference> differences;
  std::size_t i = 0, j = 0;
  for (std::size_t c = 0; c < columns.size();) {
    if (columns[c] == Column::Match) {
      ++i, ++j, ++c;
      continue;
    }
    Difference d{static_cast<std::int32_t>(i + 1), static_cast<std::int32_t>(j + 1), {}, {}};
    for (; c < columns.size() && columns[c] != Column::Match; ++c) {
      if (columns[c] != Column::SecondOnly) d.First += first[i++];
      if (columns[c] != Column::FirstOnly) d.Second += second[j++];
    }
    differences.push_back(std::move(d));
  }
  return differences;
}

std::string ShownCells(std::string_view cells) {
  if (cells.empty()) return "-";
  std::string out(cells);
  std::replace(out.begin(), out.end(), ' ', '_');
  return out;
}

std::string DifferenceLine(const Difference& difference) {
  return std::to_string(difference.FirstPos) + ' ' + std::to_string(difference.SecondPos) + ' ' +
         ShownCells(difference.First) + ' ' + ShownCells(difference.Second);
}

std::string SummaryLine(std::size_t count) {
  return count == 0 ? "the same" : "differences: " + std::to_string(count);
}

}  // namespace check
