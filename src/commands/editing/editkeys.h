// The commands of the editing keys: inserting on and off, a base taken out
// at or before the cursor, the moves to the start, the end, a page back or
// on and a position asked for, and a change undone or done again. Each that
// changes a cell or moves shows the Sequence window as the cells now are.
#pragma once

#include <cstdint>

namespace editing {

// While inserting, a typed base goes in before the cell at the cursor and
// the cells from there on move one place on.
extern bool Inserting;

// The two sounds of inserting turned on (rising) and off (falling): short,
// high and quick, unlike the tick and the disagreement signal.
inline constexpr int InsertLowHz = 1200;
inline constexpr int InsertHighHz = 1800;
inline constexpr int InsertNoteMs = 30;

// A fresh run: not inserting, nothing to undo, the first line at the top.
void StartEditing();

// A base typed at CurPos (in the buffer): stored, or inserted while
// inserting, then shown, spoken and the position advanced as base entry does.
void TypeBase(std::uint8_t c);

void ToggleInsert();
void DeleteBase();     // the cell at the cursor
void BackspaceBase();  // the cell before it
void MoveHome();
void MoveEnd();
void PageUp();
void PageDown();
void GoToDialog();
void UndoChange();
void RedoChange();

// A cell replaced through FullRead, kept as a change and shown at once.
void ReplaceCell(std::int16_t pos, std::uint8_t c);

}  // namespace editing
