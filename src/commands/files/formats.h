// The forms a sequence file is read in, what each keeps of the file besides
// its cells, and the save that writes a sequence back in the form its file
// was read in until the form dialog chooses another.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "commands/files/forms.h"

namespace files {

// Text is plain text of bases: every character but the line ends a cell.
enum class Form : std::uint8_t { SelfForm, PureForm, Fasta, GenBank, Embl, Fastq, Text };

// The name a message gives the form: "SelfForm", "FASTA", "GenBank" ...
std::string_view FormName(Form form);

// A form and what of its file a save needs to write it back whole.
struct ReadForm {
  Form Kind = Form::SelfForm;
  // FASTA: its header line. GenBank, EMBL: every line before the one that
  // starts the bases, with their line ends. FASTQ: the whole file.
  std::string Before;
  // GenBank, EMBL: the line that starts the bases ("ORIGIN", "SQ ...").
  std::string Start;
  // GenBank, EMBL: the "//" line and everything after it.
  std::string After;
  // FASTA, GenBank, EMBL, text: the line end of the lines of bases; empty
  // for text of one line without one.
  std::string LineEnd = "\n";
  // FASTA, text: the cells of a line; OneLine keeps them on one line, and
  // WindowWidth (lines that were not all alike) writes LineWidth a line.
  // SelfForm, PureForm: the cells of the first line, which only --resolve
  // writes them at (the editor saves them at the window's width).
  std::int32_t Width = WindowWidth;
  // FASTQ: the bases its qualities belong to.
  std::string Bases;
  // The file started with a UTF-8 byte-order mark, which is written back.
  bool ByteOrderMark = false;

  static constexpr std::int32_t OneLine = 0;
  static constexpr std::int32_t WindowWidth = -1;
  friend bool operator==(const ReadForm&, const ReadForm&) = default;
};

// The bytes of a save, or why the form cannot hold the sequence (one line
// for the failed-save message).
struct Written {
  std::string Bytes;
  std::string Error;
  bool Ok() const { return Error.empty(); }
};

// Cells 1 to endPos written in a form: SelfForm and PureForm as the forms
// of the editor, the others as their files were, with these cells as bases.
// The blank at endPos is the position after the last base, not a base.
// What would not open back as this form (OpensAs) with these cells, and be
// written back the same, is refused.
Written WriteInForm(const ReadForm& form, const SeqCells& cells, std::int32_t endPos, std::int16_t lineWidth,
                    std::string_view fileName);

// The form a file written in a form opens as: its own, but for the
// editor's PureForm whose last cell is not the blank of the position (a
// cell replaced there), which any reader takes for plain text.
Form OpensAs(const ReadForm& form, const SeqCells& cells, std::int32_t endPos);

// Saves from now on write this form, and FormText is the form dialog's
// number for it (SelfForm 1, PureForm 2; for the others, which the dialog
// does not offer, "2" for text and "1" for the rest).
void SaveInForm(const ReadForm& form);

// The form dialog has chosen: saves write FormText's form.
void FormChosen();

// What a save of the sequence under fileName writes.
Written SaveBytes(std::string_view fileName);

}  // namespace files
