// FullRead: the sequence listed twelve cells a page, and single cells replaced by number.
#pragma once

#include <cstdint>
#include <string>

namespace browse {

// The state of one run of the command.
extern std::int16_t PageStart;  // first index listed, 12m + 1
extern std::string SelectText;  // the answer at the page prompt
extern std::int16_t BaseNumber; // the cell a replacement shows and changes

void FullRead();

}  // namespace browse
