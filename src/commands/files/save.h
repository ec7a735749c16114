// The save command: asks for a file name in the Base window and writes the
// sequence in the form its file was read in or the form dialog chose.
#pragma once

#include <cstdint>
#include <string>

namespace files {

// The name typed at the last save prompt, exactly as typed (in code page
// 437, as the cells are); the file it names is the one PathOfTypedName gives.
extern std::string FileName;
// The sequence's own name: the file opened (as it is typed) or the name it
// was last saved under; empty when there is none, or when the keyboard line
// cannot hold it whole. With the editing keys the save prompt starts with it.
extern std::string OwnName;

// quit 1: save and quit; any other value: a plain save. A save that fails
// says why and, after save-and-quit, keeps the editor running.
void SaveSequence(std::int16_t quit);

}  // namespace files
