// A second typing checked against a first one as it changes, while the
// editor runs as usual. After every change to its cells (a base typed, a
// base replaced through FullRead, inserted or deleted) the changed cells are
// checked: a cell where the typing so far takes one slip more than before
// it to be the start of the first (letters without regard to case) has its
// position spoken and a disagreement signal sounds. So each slip is
// signalled once, where it shows, and after a missing or extra base the
// bases that follow are compared at the shifted place. Nothing on the screen
// changes. At the end, a line names each difference that remains, and the
// positions that disagreed while typing and were then made to agree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace check {

// The disagreement signal: a falling two-note tone, unlike the tick.
inline constexpr int DisagreeHighHz = 880;
inline constexpr int DisagreeHighMs = 90;
inline constexpr int DisagreeLowHz = 587;
inline constexpr int DisagreeLowMs = 140;

// From now on, changes to the cells are checked against these cells.
void StartVerifying(std::string firstCells);
void StopVerifying();

// The cells from pos on changed: `removed` cells there were replaced by
// `added` ones (a base typed or replaced: 1 and 1; inserted: 0 and 1;
// deleted: 1 and 0). The cells now at pos to pos + added - 1 (after a
// deletion, the cell now at pos) are checked, as far as the sequence goes
// (its cells up to EndPos), and the first slip among them is signalled.
void CellsChanged(std::int32_t pos, std::int32_t removed, std::int32_t added);

// Checks the changes noted in CellChanges (and takes them), each as
// CellsChanged does; without a first typing only takes them.
void CheckChanges();

// For each k from 0 to typed.size(), the fewest slips (a base changed,
// missing or extra, two neighbours swapped) that turn typed's first k cells
// into the start of first. Exact up to 256 slips; beyond, the fewest of the
// alignments that keep within 256 places of the typing's own.
std::vector<std::int32_t> SlipCounts(std::string_view typed, std::string_view first);

// The line for standard error at the end, without a line end: the editor's
// sequence (its cells up to EndPos) against the first, aligned as
// --compare aligns them, each difference named by its place in the
// sequence and its kind, and the positions signalled while typing that were
// then made to agree ("nucleopad: 2 differences from first.txt in 200
// bases: 12 changed, 47 missing; made to agree: 3; check them against the
// source").
std::string Summary(std::string_view firstName);

}  // namespace check
