// A second typing checked base by base against a first one, while the
// editor runs as usual: after each base typed at a position where the first
// holds another base (letters without regard to case), or none at all, the
// position is spoken and a disagreement signal sounds. Nothing on the screen
// changes. At the end, a line counts the positions that differ.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace check {

// The disagreement signal: a falling two-note tone, unlike the tick.
inline constexpr int DisagreeHighHz = 880;
inline constexpr int DisagreeHighMs = 90;
inline constexpr int DisagreeLowHz = 587;
inline constexpr int DisagreeLowMs = 140;
inline constexpr std::size_t NamedPositions = 20;  // at most, in the last line

// From now on, typed bases are checked against these cells.
void StartVerifying(std::string firstCells);
void StopVerifying();

// A base was typed at pos (and stored, shown and spoken there).
void CheckTyped(std::int32_t pos, std::uint8_t base);

// True when the two cells count as the same base.
bool SameBase(std::uint8_t a, std::uint8_t b);

// The line for standard error at the end, without a line end: the editor's
// sequence (its cells up to EndPos) against the first, position by position
// up to the longer of the two, a position only one of them has differing:
// "nucleopad: 3 of 200 bases differ from first.txt: 12, 47, 150".
std::string Summary(std::string_view firstName);

}  // namespace check
