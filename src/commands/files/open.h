// Opening a saved sequence: its file read back into cells, and the cells
// entered into the editor after start-up as if they had been typed.
//
// The forms read: SelfForm and PureForm as the save command writes them
// (CR LF or LF line ends, with or without a final Ctrl-Z), FASTA (a ">"
// line, then lines of bases, in which blanks and digits are no cells) and
// plain text of bases, read as PureForm. A file the editor wrote ends with
// the blank cell at EndPos; a single trailing blank is that position, not a
// base, and is dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace files {

// The cells of a file, or the one line that says why it cannot be opened.
struct Loaded {
  std::string Cells;
  std::string Error;  // empty when the file was read
  bool Ok() const { return Error.empty(); }
};

// Reads a file's bytes as they come, in pieces of any size, holding no more
// of them than the cells the editor can take.
class SequenceReader {
 public:
  // Takes the next bytes; false once the file is known to be bad (what
  // follows is not looked at).
  bool Feed(std::string_view bytes);
  // After the last byte.
  Loaded Finish();

 private:
  enum class Form { Unknown, Header, Deciding, SelfForm, Fasta, Pure };

  void Take(std::uint8_t byte);
  void Fail(std::string message);
  void Cell(std::uint8_t byte);
  void LineByte(std::uint8_t byte);
  void EndLine();
  void Decide();
  void SelfFormByte(std::uint8_t byte);
  void FastaByte(std::uint8_t byte);
  std::string Where() const;

  Form form_ = Form::Unknown;
  std::string error_;
  std::string cells_;           // the first cells, as many as the editor holds and one more
  std::int64_t cellCount_ = 0;  // all of them
  std::uint8_t lastCell_ = 0;
  std::int64_t line_ = 1;
  std::int64_t column_ = 0;     // of the byte just taken, 1-based; 0 before the first of a line
  bool afterCr_ = false;        // the line just ended with a CR, which an LF may complete
  bool ctrlZ_ = false;          // a Ctrl-Z came, which must be the last byte
  std::int64_t ctrlZLine_ = 0;
  std::int64_t ctrlZColumn_ = 0;
  std::int64_t emptyLine_ = 0;  // the first empty line of a run of them, 0 when none
  std::string label_;           // SelfForm: the label bytes of this line so far
  std::string expected_;        // SelfForm: the label this line must have
};

// Reads all the bytes of a file at once.
Loaded ReadSequence(std::string_view bytes);

// Reads the file of that name. A name that does not exist is a new file: an
// empty sequence, no error.
Loaded LoadSequence(const std::string& name);

// A sequence to open: the cells read and the name they came from.
struct OpenedFile {
  std::string Name;  // as the file system has it
  std::string Cells;
};

// Enters the cells at CurPos one by one as base entry does with speech off:
// stored, echoed in the Sequence window, CurPos advanced and EndPos raised,
// and the gutter numbered as typing leaves it; blanks are stored and echoed
// as blanks. No Base window, no speech, no tick and no wait. Called once the
// standing windows are open, with the Sequence window current.
void EnterCells(std::string_view cells);

// Enters the cells of an opened file and makes its name the line entered
// before, so that Ctrl-F at the next prompt brings it back: the name as the
// editor shows it, and only a name that, typed, stands for the same file.
// What was read from a file is not unsaved.
void OpenInEditor(const OpenedFile& file);

}  // namespace files
