// The editing state: the sequence buffer, the positions, the line width, the
// option texts and the quit flag. Every command reads and writes these
// directly; none of them receives or returns editor state.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace core {

inline constexpr std::int16_t SeqCapacity = 10000;
inline constexpr std::int16_t CapacityWarnPos = 9000;
inline constexpr std::size_t OptionTextCapacity = 5;

// Cell i of the sequence (1 to SeqCapacity) is SeqBuffer[i - 1].
extern std::array<std::uint8_t, SeqCapacity> SeqBuffer;
extern std::int16_t CurPos;    // where the next typed base goes
extern std::int32_t EndPos;    // one past the highest position a base was typed at
extern std::int16_t LineWidth; // bases per line
extern std::string SpeakText;
extern std::string WidthText;
extern std::string SpeedText;
extern std::string VolumeText;
extern std::string FormText;
extern bool QuitFlag;
// Bases were typed or replaced since the last save that succeeded.
extern bool Unsaved;
// The editing keys (Insert, Delete, Backspace, Home, End, Page Up and Down,
// Go to, undo and redo) work; without them each of those keys only ticks.
// Chosen before the editor starts, for the whole run.
extern bool EditingKeys;

// A change to the cells: at Pos, Removed cells gave way to Added ones (a
// cell put: 1 and 1; a cell inserted: 0 and 1; a cell taken out: 1 and 0).
struct CellChange {
  std::int32_t Pos;
  std::int32_t Removed;
  std::int32_t Added;
};
// Every change a command makes to the cells, in order, until the check of a
// second typing takes them once the command is done.
extern std::vector<CellChange> CellChanges;

// Whether a position names a cell of the buffer.
constexpr bool InBuffer(std::int32_t pos) { return pos >= 1 && pos <= SeqCapacity; }

void InitEditor();
void ErrorBeep();
void CapacityWarning();

}  // namespace core
