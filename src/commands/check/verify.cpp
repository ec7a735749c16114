// The position is spoken only where bases are spoken (speech not silenced
// with Q), through the speech command as it speaks a typed base; the signal
// always sounds: the screen shows nothing of a disagreement.
//
// Whether a cell is a slip depends only on the cells up to it, so typing on
// never changes what was signalled before; the slips are counted afresh at
// every change, within a band of places around the typing's own that widens
// until it holds the count (a few hundred thousand steps for a full
// sequence with a few slips).
#include "commands/check/verify.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "commands/check/compare.h"
#include "commands/panel/speech.h"
#include "editor/editor.h"
#include "screen/console.h"

namespace check {

namespace {

std::string First;
bool Verifying = false;
// The positions signalled, in order, followed through insertions and deletions.
std::vector<std::int32_t> Signalled;

constexpr std::int32_t NarrowestBand = 16;
constexpr std::int32_t WidestBand = 256;
constexpr std::int32_t Far = std::numeric_limits<std::int32_t>::max() / 2;

void Disagree() {
  screen::StartTone(DisagreeHighHz);
  screen::WaitMs(DisagreeHighMs);
  screen::StartTone(DisagreeLowHz);
  screen::WaitMs(DisagreeLowMs);
  screen::StopTone();
}

// The counts with every alignment kept within band places of the diagonal.
// A row holds the cells of the first from i - band to i + band: the steps
// along the diagonal (a match or a change, a swap) stay at the same index of
// the rows before, a step across one place moves one index.
std::vector<std::int32_t> CountsInBand(const std::string& typed, const std::string& first, std::int32_t band) {
  const auto rows = static_cast<std::int32_t>(typed.size());
  const auto cells = static_cast<std::int32_t>(first.size());
  const std::int32_t width = 2 * band + 1;
  std::vector<std::int32_t> before(static_cast<std::size_t>(width), Far), previous = before, row = before;
  std::vector<std::int32_t> counts(typed.size() + 1);
  const auto at = [](std::vector<std::int32_t>& r, std::int32_t d) -> std::int32_t& {
    return r[static_cast<std::size_t>(d)];
  };
  for (std::int32_t d = band; d < width && d - band <= cells; ++d) at(row, d) = d - band;  // bases of the first missing
  counts[0] = 0;
  for (std::int32_t i = 1; i <= rows; ++i) {
    std::swap(before, previous);
    std::swap(previous, row);
    const char typedCell = typed[static_cast<std::size_t>(i - 1)];
    std::int32_t least = Far;
    for (std::int32_t d = 0; d < width; ++d) {
      const std::int32_t j = i - band + d;
      std::int32_t best = Far;
      if (j >= 0 && j <= cells) {
        if (d + 1 < width) best = at(previous, d + 1) + 1;  // the typed cell extra
        if (d > 0) best = std::min(best, at(row, d - 1) + 1);  // the first's cell missing
        if (j > 0) {
          const char firstCell = first[static_cast<std::size_t>(j - 1)];
          best = std::min(best, at(previous, d) + (typedCell == firstCell ? 0 : 1));
          if (i > 1 && j > 1) {
            const char typedBefore = typed[static_cast<std::size_t>(i - 2)];
            if (typedCell != typedBefore && typedCell == first[static_cast<std::size_t>(j - 2)] &&
                typedBefore == firstCell)
              best = std::min(best, at(before, d) + 1);  // two neighbours swapped
          }
        }
      }
      at(row, d) = std::min(best, Far);
      least = std::min(least, at(row, d));
    }
    counts[static_cast<std::size_t>(i)] = least;
  }
  return counts;
}

std::int32_t TypedCount() { return std::max(core::EndPos - 1, 0); }

std::string TypedCells(std::int32_t count) {
  return {core::SeqBuffer.begin(), core::SeqBuffer.begin() + count};
}

// Whether cell p of the cells counted adds a slip.
bool SlipAt(const std::vector<std::int32_t>& counts, std::int32_t p) {
  return counts[static_cast<std::size_t>(p)] > counts[static_cast<std::size_t>(p - 1)];
}

void Signal(std::int32_t pos) {
  if (core::SpeakText != "Q")
    panel::RunSpeech(panel::SpeechArgumentsFor(std::to_string(pos)));
  Disagree();
  const auto place = std::lower_bound(Signalled.begin(), Signalled.end(), pos);
  if (place == Signalled.end() || *place != pos) Signalled.insert(place, pos);
}

// The positions signalled, moved with the cells: those after the change by
// the cells it added less those it removed. One among the cells replaced
// stays there, one whose cell was removed is at the change, and so is one
// at a base inserted there, which mends a missing base where it showed.
void Follow(std::int32_t pos, std::int32_t removed, std::int32_t added) {
  for (std::int32_t& p : Signalled) {
    if (p > pos && p >= pos + removed) p += added - removed;
    else if (p >= pos) p = pos + std::min(p - pos, std::max(added - 1, 0));
  }
  Signalled.erase(std::unique(Signalled.begin(), Signalled.end()), Signalled.end());
}

// A difference by its place in the second typing and its kind.
std::string Named(const Difference& d) {
  const std::string at = std::to_string(d.SecondPos);
  if (d.Swap) return at + " swapped";
  const std::size_t typed = d.Second.size(), first = d.First.size();
  if (typed != 0 && first != 0 && typed != first)
    return at + " changed (" + std::to_string(typed) + " typed for " + std::to_string(first) + ")";
  const std::size_t bases = std::max(typed, first);
  return at + (typed == 0 ? " missing" : first == 0 ? " extra" : " changed") +
         (bases > 1 ? " (" + std::to_string(bases) + " bases)" : "");
}

}  // namespace

void StartVerifying(std::string firstCells) {
  First = std::move(firstCells);
  Verifying = true;
  Signalled.clear();
}

void StopVerifying() {
  First.clear();
  Verifying = false;
  Signalled.clear();
}

std::vector<std::int32_t> SlipCounts(std::string_view typed, std::string_view first) {
  const std::string a = Folded(typed), b = Folded(first);
  for (std::int32_t band = NarrowestBand;; band *= 2) {
    std::vector<std::int32_t> counts = CountsInBand(a, b, band);
    if (counts.back() <= band || band >= WidestBand) return counts;
  }
}

void CellsChanged(std::int32_t pos, std::int32_t removed, std::int32_t added) {
  if (!Verifying) return;
  Follow(pos, removed, added);
  const std::int32_t last = std::min(pos + std::max(added, 1) - 1, TypedCount());
  if (pos < 1 || pos > last) return;
  const std::vector<std::int32_t> counts = SlipCounts(TypedCells(last), First);
  for (std::int32_t p = pos; p <= last; ++p) {
    if (SlipAt(counts, p)) {
      Signal(p);
      return;
    }
  }
}

void CheckChanges() {
  std::vector<core::CellChange> changes;
  changes.swap(core::CellChanges);
  for (const core::CellChange& c : changes) CellsChanged(c.Pos, c.Removed, c.Added);
}

std::string Summary(std::string_view firstName) {
  const std::int32_t typed = TypedCount();
  const std::string cells = TypedCells(typed);
  std::vector<Difference> differences;
  try {
    differences = Compare(First, cells);
  } catch (const std::runtime_error& e) {
    return "nucleopad: the sequence could not be compared with " + std::string(firstName) + ": " + e.what();
  }
  std::string line = "nucleopad: " +
                     (differences.empty() ? std::string("no differences")
                                          : std::to_string(differences.size()) +
                                                (differences.size() == 1 ? " difference" : " differences")) +
                     " from " + std::string(firstName) + " in " + std::to_string(typed) +
                     (typed == 1 ? " base" : " bases");
  std::vector<std::string> names;
  for (const Difference& d : differences) names.push_back(Named(d));
  if (!names.empty()) line += ": " + NamedList(names);
  const std::vector<std::int32_t> counts = SlipCounts(cells, First);
  std::vector<std::string> agreed;
  for (std::int32_t p : Signalled)
    if (p > typed || !SlipAt(counts, p)) agreed.push_back(std::to_string(p));
  if (!agreed.empty()) line += "; made to agree: " + NamedList(agreed) + "; check them against the source";
  return line;
}

}  // namespace check
