// Speaking a typed base through the speech program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace panel {

inline constexpr std::size_t SpeechCommandCapacity = 130;

// "PLAYMODL    /V<volume> /R<speed> /S <character>", the texts as stored.
std::string SpeechCommand(std::uint8_t ch);
// The same command for any word after /S (a position, when a sequence is read back).
std::string SpeechCommandFor(std::string_view word);

// The program and its arguments: the blank-separated words of the command.
std::vector<std::string> SpeechArguments(const std::string& command);

void SpeakBase(std::uint8_t ch);

}  // namespace panel
