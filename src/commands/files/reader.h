// Reading a sequence file into cells, whatever form it is in, holding no
// more of it than the cells the editor can take and what a save needs to
// write the file back.
//
// The forms: SelfForm and PureForm as the save command writes them (CR LF
// or LF line ends, with or without a final Ctrl-Z); FASTA (a ">" line, then
// lines of bases in which blanks and digits are no cells); GenBank and EMBL
// (the bases after the ORIGIN or SQ line up to "//", without their numbers
// and blanks); FASTQ (the bases of its one record, never the qualities);
// and plain text of bases, its lines' width and ends kept. A UTF-8
// byte-order mark at the start is skipped and kept for the save, unless
// the whole file is the editor's PureForm with the mark's bytes as its
// first cells. A file the editor wrote ends with the blank cell at EndPos;
// a single trailing blank is that position, not a base, and is dropped.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "commands/files/formats.h"

namespace files {

// The cells of a file, or the one line that says why it cannot be opened.
struct Loaded {
  std::string Cells;
  std::string Error;  // empty when the file was read
  ReadForm Form;      // the form it was read in
  bool New = false;   // no file has the name: an empty sequence
  bool Ok() const { return Error.empty(); }
};

// Reads a file's bytes as they come, in pieces of any size.
class SequenceReader {
 public:
  SequenceReader();
  ~SequenceReader();
  SequenceReader(const SequenceReader&) = delete;
  SequenceReader& operator=(const SequenceReader&) = delete;

  // Takes the next bytes; false once the file is known to be bad or to hold
  // more cells than the editor can take (what follows is not looked at).
  bool Feed(std::string_view bytes);
  // After the last byte.
  Loaded Finish();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Reads all the bytes of a file at once.
Loaded ReadSequence(std::string_view bytes);

}  // namespace files
