// Everything a user needs, heard, when everything is to be spoken
// (SpeakAll): the cell at a position (after its number, when asked), the
// questions of the prompts and the answers they take, results. All of it
// through the speech program in the options' voice, as a typed base is
// said; nothing of it with speech off (Q).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace panel {

// The most the speech program says at once.
inline constexpr std::size_t MostWords = 80;

// Whether everything is heard now: SpeakAll, and speech not off.
bool HearingAll();
// Words, cut to MostWords.
void SayWords(std::string_view words);
// A cell's content, as a typed base is said; a blank as "blank".
void SayBase(std::uint8_t cell);
// The cell at a position so; a position without a cell as "no cell".
void SayCell(std::int32_t pos);
// The cell at the current position shown in a Base window (its position
// and large letter, as for a typed base) while it is said, after the
// position itself when asked.
void HearCurrentCell(bool withPosition);
// Tells the backend to say its notices (the terminal too small) in the
// options' voice, or, when not everything is heard, not at all. Wanted
// whenever the options change.
void VoiceNotices();

}  // namespace panel
