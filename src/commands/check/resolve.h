// Settling the differences of two typings by reading the source a third
// time: each difference shown and heard as --compare --aloud has it, then
// what the source holds there typed at a prompt and spoken back. Choosing
// between the two typings would too often make them agree with each other
// rather than with the source; the answer is what the source holds.
//
// While a difference is heard, Space pauses and resumes, Left or Backspace
// goes back to the difference before, Right goes on to the prompt, and q,
// Esc or Ctrl-C stops; a base or Enter typed goes on to the prompt with it. At the
// prompt, bases are typed (letters but q, and - * .), Backspace erases one,
// Enter gives the answer (nothing at all: the source holds nothing there),
// Left goes back to the difference before, and q, Esc or Ctrl-C stops.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/check/compare.h"
#include "commands/readback/readback.h"
#include "pc/lineconsole.h"

namespace check {

inline constexpr std::string_view SourcePrompt = "the source holds: ";
inline constexpr std::size_t MaxAnswer = 60;  // cells

struct Settling {
  // What the source holds at each difference, in order; nothing when the
  // user stopped.
  std::optional<std::vector<std::string>> Answers;
  // When the speech program could not be run or failed, why, in one line
  // (the differences were then shown unheard).
  std::string SpeechWhy;
};

// Asks for each difference on the console, in the voice of the options.
Settling SettleDifferences(const std::vector<Difference>& differences, const readback::ReadOptions& voice,
                           pc::LineConsole& console);

// The first's cells with the cells of each difference in it replaced by its answer.
std::string SettledCells(std::string_view first, const std::vector<Difference>& differences,
                         const std::vector<std::string>& answers);

// The last line: how many differences were settled and where the source held
// what neither typing did, by the position in the first ("settled 3
// differences into result.txt; the source held neither typing at 47").
std::string SettledLine(const std::vector<Difference>& differences, const std::vector<std::string>& answers,
                        std::string_view resultName);

}  // namespace check
