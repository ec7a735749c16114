// Writing a sequence back in the form its file was read in. FASTA keeps its
// header line, its line width and its line end; GenBank and EMBL keep every
// line but those of the bases, which are laid out as their writers lay them
// out, and the length their first line gives is the new one; FASTQ is
// written back only with the bases its qualities belong to. A form that
// cannot hold a cell (a blank or a digit, which reading drops) refuses the
// save rather than write what would read back otherwise.
#include "commands/files/formats.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "editor/editor.h"

namespace files {

namespace {

// The form of another tool's file, opened in the editor: saves write it
// until the form dialog chooses. Without one they write FormText's form.
std::optional<ReadForm> OpenedForm;

constexpr std::size_t BlockLength = 10;
constexpr std::size_t LineBases = 60;

std::string RightAligned(std::int64_t number, std::size_t width) {
  std::string text = std::to_string(number);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// Cells 1 to endPos but the blank at endPos, the position after the last base.
std::string BasesOf(const SeqCells& cells, std::int32_t endPos) {
  std::string bases;
  for (std::int32_t i = 1; i <= endPos; ++i)
    bases += core::InBuffer(i) ? static_cast<char>(cells[static_cast<std::size_t>(i - 1)]) : ' ';
  if (!bases.empty() && bases.back() == ' ') bases.pop_back();
  return bases;
}

Written Refusal(Form form, std::string_view what) {
  return {{}, std::string(FormName(form)) + ": " + std::string(what) + "; Alt-F: another form"};
}

// The first cell the form would not read back as it is; empty when none.
std::string Unheld(std::string_view bases, std::size_t lineLength, bool fasta) {
  for (std::size_t i = 0; i < bases.size(); ++i) {
    const char c = bases[i];
    if (c == ' ') return "a blank at " + std::to_string(i + 1);
    if (c >= '0' && c <= '9') return "a digit at " + std::to_string(i + 1);
    if (fasta && c == '>' && (lineLength == 0 ? i == 0 : i % lineLength == 0)) return "a line starting >";
  }
  return {};
}

// The bases in lines of lineLength (0: one line), each ended.
std::string Lines(std::string_view bases, std::size_t lineLength, std::string_view lineEnd) {
  std::string out;
  const std::size_t step = lineLength == 0 ? bases.size() : lineLength;
  for (std::size_t at = 0; at < bases.size(); at += step) {
    out += bases.substr(at, step);
    out += lineEnd;
  }
  return out;
}

Written Fasta(const ReadForm& form, std::string_view bases, std::int16_t lineWidth) {
  std::size_t length = 0;
  if (form.Width > 0) length = static_cast<std::size_t>(form.Width);
  if (form.Width == ReadForm::WindowWidth && lineWidth > 0) length = static_cast<std::size_t>(lineWidth);
  if (std::string why = Unheld(bases, length, true); !why.empty()) return Refusal(form.Kind, why);
  return {form.Before + form.LineEnd + Lines(bases, length, form.LineEnd), {}};
}

// The number just before the unit in the first line, set to length. It
// takes the blanks before it but one, so that it still ends where it ended,
// and pushes the rest of the line on only when they are too few.
bool SetLength(std::string& text, std::string_view unit, std::size_t length) {
  const std::size_t at = text.substr(0, text.find_first_of("\r\n")).find(unit);
  if (at == std::string::npos || at == 0 || text[at - 1] < '0' || text[at - 1] > '9') return false;
  std::size_t digits = at;
  while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9') --digits;
  std::size_t room = digits;
  while (room > 1 && text[room - 1] == ' ' && text[room - 2] == ' ') --room;
  const std::size_t width = std::max(at - room, std::to_string(length).size());
  text.replace(room, at - room, RightAligned(static_cast<std::int64_t>(length), width));
  return true;
}

// As GenBank writers lay out ORIGIN: the number of each line's first base
// in nine columns, then blocks of ten.
std::string GenBankLines(std::string_view bases, std::string_view lineEnd) {
  std::string out;
  for (std::size_t line = 0; line < bases.size(); line += LineBases) {
    out += RightAligned(static_cast<std::int64_t>(line + 1), 9);
    for (std::size_t block = line; block < std::min(line + LineBases, bases.size()); block += BlockLength) {
      out += ' ';
      out += bases.substr(block, BlockLength);
    }
    out += lineEnd;
  }
  return out;
}

// As EMBL writers lay out SQ: blocks of ten after four blanks, and the
// number of each line's last base ending in column 80.
std::string EmblLines(std::string_view bases, std::string_view lineEnd) {
  std::string out;
  for (std::size_t line = 0; line < bases.size(); line += LineBases) {
    out += "    ";
    for (std::size_t block = line; block < line + LineBases; block += BlockLength) {
      std::string piece = " ";
      if (block < bases.size()) piece += bases.substr(block, BlockLength);
      piece.resize(BlockLength + 1, ' ');
      out += piece;
    }
    out += RightAligned(static_cast<std::int64_t>(std::min(line + LineBases, bases.size())), 10);
    out += lineEnd;
  }
  return out;
}

std::string EmblStart(const std::string& start, std::string_view bases) {
  if (!start.starts_with("SQ   Sequence ")) return start;
  std::array<std::int64_t, 4> counts{};
  for (char c : bases) {
    const std::size_t kind = std::string_view("ACGT").find(static_cast<char>(c & ~0x20));
    if (kind != std::string_view::npos) ++counts[kind];
  }
  const std::int64_t other =
      static_cast<std::int64_t>(bases.size()) - counts[0] - counts[1] - counts[2] - counts[3];
  return "SQ   Sequence " + std::to_string(bases.size()) + " BP; " + std::to_string(counts[0]) + " A; " +
         std::to_string(counts[1]) + " C; " + std::to_string(counts[2]) + " G; " + std::to_string(counts[3]) +
         " T; " + std::to_string(other) + " other;";
}

Written Annotated(const ReadForm& form, std::string_view bases) {
  if (std::string why = Unheld(bases, 0, false); !why.empty()) return Refusal(form.Kind, why);
  std::string before = form.Before;
  if (form.Kind == Form::GenBank) {
    if (!SetLength(before, " bp", bases.size()) && !SetLength(before, " aa", bases.size()))
      return Refusal(form.Kind, "no length in LOCUS");
    return {before + form.Start + form.LineEnd + GenBankLines(bases, form.LineEnd) + form.After, {}};
  }
  if (!SetLength(before, " BP.", bases.size())) return Refusal(form.Kind, "no length in ID line");
  return {before + EmblStart(form.Start, bases) + form.LineEnd + EmblLines(bases, form.LineEnd) + form.After, {}};
}

}  // namespace

std::string_view FormName(Form form) {
  switch (form) {
    case Form::SelfForm: return "SelfForm";
    case Form::PureForm: return "PureForm";
    case Form::Fasta: return "FASTA";
    case Form::GenBank: return "GenBank";
    case Form::Embl: return "EMBL";
    case Form::Fastq: return "FASTQ";
  }
  return "";
}

Written WriteInForm(const ReadForm& form, const SeqCells& cells, std::int32_t endPos, std::int16_t lineWidth,
                    std::string_view fileName) {
  switch (form.Kind) {
    case Form::SelfForm: return {SelfForm(cells, endPos, lineWidth, fileName), {}};
    case Form::PureForm: return {PureForm(cells, endPos, lineWidth), {}};
    case Form::Fasta: return Fasta(form, BasesOf(cells, endPos), lineWidth);
    case Form::GenBank:
    case Form::Embl: return Annotated(form, BasesOf(cells, endPos));
    case Form::Fastq:
      if (BasesOf(cells, endPos) != form.Bases) return Refusal(form.Kind, "bases changed");
      return {form.Before, {}};
  }
  return {};
}

void SaveInForm(const ReadForm& form) {
  if (form.Kind == Form::SelfForm || form.Kind == Form::PureForm) OpenedForm.reset();
  else OpenedForm = form;
  core::FormText.assign(1, form.Kind == Form::PureForm ? '2' : '1');
}

void FormChosen() { OpenedForm.reset(); }

Written SaveBytes(std::string_view fileName) {
  ReadForm own;
  own.Kind = core::FormText == "1" ? Form::SelfForm : Form::PureForm;
  return WriteInForm(OpenedForm.value_or(own), core::SeqBuffer, core::EndPos, core::LineWidth, fileName);
}

}  // namespace files
