// Speaking a typed base through the speech program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace panel {

inline constexpr std::size_t SpeechCommandCapacity = 130;

// Everything a user needs is spoken (moves, prompts, FullRead, a save's
// result), not only the bases typed.
extern bool SpeakAll;
// A key typed while a sound plays ends it; the key then acts.
extern bool Interrupt;

// "PLAYMODL    /V<volume> /R<speed> /S <character>", the texts as stored.
std::string SpeechCommand(std::uint8_t ch);
// The same command for any word after /S (a position, when a sequence is read back).
std::string SpeechCommandFor(std::string_view word);

// The program and its arguments: the blank-separated words of the command.
std::vector<std::string> SpeechArguments(const std::string& command);
// The program and its arguments to say a word: a character, a number, or
// words, blanks and all, as one argument after /S.
std::vector<std::string> SpeechArgumentsFor(std::string_view word);

// Runs the speech program and waits for it: to its end, or, with Interrupt,
// until a key is typed.
void RunSpeech(const std::vector<std::string>& argv);

void SpeakBase(std::uint8_t ch);

}  // namespace panel
