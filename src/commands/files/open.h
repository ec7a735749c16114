// Opening a saved sequence: its file read back into cells (reader.h), and
// the cells entered into the editor after start-up as if they had been
// typed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "commands/files/reader.h"

namespace files {

// Reads the file of that name. A name that does not exist is a new file: an
// empty sequence, no error.
Loaded LoadSequence(const std::string& name);

// A sequence to open: the cells read and the name they came from.
struct OpenedFile {
  std::string Name;  // as the file system has it
  std::string Cells;
  ReadForm Form;  // saves write it until the form dialog chooses another
};

// Enters the cells at CurPos one by one as base entry does with speech off:
// stored, echoed in the Sequence window, CurPos advanced and EndPos raised,
// and the gutter numbered as typing leaves it; blanks are stored and echoed
// as blanks. No Base window, no speech, no tick and no wait. Called once the
// standing windows are open, with the Sequence window current.
void EnterCells(std::string_view cells);

// Enters the cells of an opened file and makes its name the line entered
// before, so that Ctrl-F at the next prompt brings it back, and the
// sequence's own name: the name as the editor shows it, and only a name
// that the keyboard line holds whole and that, typed, stands for the same
// file (else the line entered before is empty). Saves write the form it was
// read in. What was read from a file is not unsaved.
void OpenInEditor(const OpenedFile& file);

}  // namespace files
