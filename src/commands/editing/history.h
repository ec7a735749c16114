// The changes to the cells, each of which can be undone and redone: a cell
// put (a base typed over or past the end, a FullRead replacement), a base
// inserted, a base removed. The sequence is cells 1 to EndPos, the last the
// position after its last base; inserting and removing move the cells after
// the change one place on or back, up to the last cell of the buffer. The
// changes are kept only with the editing keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace editing {

// At least this many changes can be undone, the oldest given up first.
inline constexpr std::size_t HistorySteps = 10000;

// Cell pos (in the buffer) holds c from now on; EndPos becomes endAfter.
void PutCell(std::int16_t pos, std::uint8_t c, std::int32_t endAfter);
// c goes in before cell pos (in the buffer, below EndPos, which is at most
// the buffer's size), the cells from there on one place on; EndPos rises by one.
void InsertCell(std::int16_t pos, std::uint8_t c);
// Cell pos (in the buffer, below EndPos) is taken out, the cells after it
// one place back, a blank at the end; EndPos falls by one. Gives the cell taken.
std::uint8_t RemoveCell(std::int16_t pos);

// The last change done undone, or the last undone done again: the cell it
// was at, or nothing when there is none.
std::optional<std::int16_t> UndoLast();
std::optional<std::int16_t> RedoLast();

// Nothing to undo or redo (a new run).
void ForgetChanges();

}  // namespace editing
