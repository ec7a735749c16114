// Reads a fuzzer's bytes as a sequence file, at once and in pieces, and saves
// what was read in its own form and in the editor's: every file the editor
// writes opens back to exactly its cells in its form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "commands/files/formats.h"

namespace fuzzcheck {

// Empty when every check held; otherwise what went wrong.
std::string CheckReader(const std::uint8_t* data, std::size_t size);

// The cells 1 to endPos saved in a form at a width under a name: empty when
// the save is refused with a reason, or opens back as that form with those
// cells (the blank at endPos being the position) and is written back the
// same; otherwise what went wrong.
std::string CheckSaved(const files::ReadForm& form, const files::SeqCells& cells, std::int32_t endPos,
                       std::int16_t lineWidth, std::string_view name);

}  // namespace fuzzcheck
