// Writing a sequence back in the form its file was read in. FASTA and plain
// text keep their line width and line ends, FASTA its header line; GenBank
// and EMBL keep every line but those of the bases, which are laid out as
// their writers lay them out, and the length and counts their lines give
// are the new ones; FASTQ is written back only with the bases its qualities
// belong to; a byte-order mark read is written back. A form that cannot hold
// a cell (a blank or a digit, which reading drops) refuses the save rather
// than write what would read back otherwise, and so does any form whose
// bytes, read again, would not be what was saved.
#include "commands/files/formats.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "commands/files/reader.h"
#include "editor/editor.h"

namespace files {

namespace {

// The form of another tool's file, opened in the editor: saves write it
// until the form dialog chooses. Without one they write FormText's form.
std::optional<ReadForm> OpenedForm;

constexpr std::size_t BlockLength = 10;
constexpr std::size_t LineBases = 60;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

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

// What comes before, then the bases in lines of lineLength (0: one line),
// each ended. A text whose last cell is a blank, with CR LF line ends, could
// be taken for the editor's PureForm, the blank for the position after the
// last cell: an empty line after it says it is not.
std::string Lines(std::string out, std::string_view bases, std::size_t lineLength, std::string_view lineEnd) {
  const std::size_t step = lineLength == 0 ? bases.size() : lineLength;
  for (std::size_t at = 0; at < bases.size(); at += step) {
    out += bases.substr(at, step);
    out += lineEnd;
  }
  if (lineEnd == "\r\n" && out.ends_with(" \r\n")) out += lineEnd;
  return out;
}

// The cells a line of FASTA or text holds: its own width, or the window's.
std::size_t LineLength(const ReadForm& form, std::int16_t lineWidth) {
  if (form.Width > 0) return static_cast<std::size_t>(form.Width);
  if (form.Width == ReadForm::WindowWidth && lineWidth > 0) return static_cast<std::size_t>(lineWidth);
  return 0;
}

Written Fasta(const ReadForm& form, std::string_view bases, std::int16_t lineWidth) {
  const std::size_t length = LineLength(form, lineWidth);
  if (std::string why = Unheld(bases, length, true); !why.empty()) return Refusal(form.Kind, why);
  return {Lines(form.Before + form.LineEnd, bases, length, form.LineEnd), {}};
}

// Every cell is a character of the text; a blank last one gets the blank
// of the position after it, as reading takes one blank at the end for that.
Written Text(const ReadForm& form, std::string cells, std::int16_t lineWidth) {
  if (cells.ends_with(' ')) cells += ' ';
  return {Lines({}, cells, LineLength(form, lineWidth), form.LineEnd), {}};
}

// The number just before the unit in the first line, set to length. It
// takes the blanks before it but one, so that it still ends where it ended,
// and pushes the rest of the line on only when they are too few; the tag
// that starts the line ("ID   ") and its blanks stay as they are.
bool SetLength(std::string& text, std::string_view unit, std::size_t length) {
  const std::string_view line = std::string_view(text).substr(0, text.find_first_of("\r\n"));
  const std::size_t at = line.find(unit);
  if (at == std::string::npos || at == 0 || text[at - 1] < '0' || text[at - 1] > '9') return false;
  const std::size_t tag = std::min(line.find_first_not_of(' ', line.find(' ')), at);
  std::size_t digits = at;
  while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9') --digits;
  std::size_t room = digits;
  while (room > std::max<std::size_t>(tag, 1) && text[room - 1] == ' ' && text[room - 2] == ' ') --room;
  const std::size_t width = std::max(at - room, std::to_string(length).size());
  text.replace(room, at - room, RightAligned(static_cast<std::int64_t>(length), width));
  return true;
}

// Where the line after the one at `at` starts, or the end of the text.
std::size_t NextLine(const std::string& text, std::size_t at) {
  at = text.find_first_of("\r\n", at);
  if (at == std::string::npos) return text.size();
  return at + (text.compare(at, 2, "\r\n") == 0 ? 2 : 1);
}

// How many of the bases are A, C, G and T, in either case, and how many
// are something else.
std::array<std::int64_t, 5> BaseCounts(std::string_view bases) {
  std::array<std::int64_t, 5> counts{};
  for (char c : bases) {
    const std::size_t kind = std::string_view("ACGT").find(static_cast<char>(c & ~0x20));
    ++counts[kind == std::string_view::npos ? 4 : kind];
  }
  return counts;
}

// GenBank's BASE COUNT line, where the file has one, with the new counts,
// laid out as GenBank writers lay it out; "others" where there are any, or
// where the line had them.
void SetBaseCount(std::string& text, std::string_view bases) {
  constexpr std::string_view Tag = "BASE COUNT";
  for (std::size_t at = 0; at < text.size(); at = NextLine(text, at)) {
    if (text.compare(at, Tag.size(), Tag) != 0) continue;
    const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    const std::array<std::int64_t, 5> counts = BaseCounts(bases);
    std::string line = "BASE COUNT  ";
    for (std::size_t kind = 0; kind < 4; ++kind) line += RightAligned(counts[kind], 7) + " " + "acgt"[kind];
    if (counts[4] > 0 || text.substr(at, end - at).find("others") != std::string::npos)
      line += RightAligned(counts[4], 7) + " others";
    text.replace(at, end - at, line);
    return;
  }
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
  const std::array<std::int64_t, 5> counts = BaseCounts(bases);
  return "SQ   Sequence " + std::to_string(bases.size()) + " BP; " + std::to_string(counts[0]) + " A; " +
         std::to_string(counts[1]) + " C; " + std::to_string(counts[2]) + " G; " + std::to_string(counts[3]) +
         " T; " + std::to_string(counts[4]) + " other;";
}

Written Annotated(const ReadForm& form, std::string_view bases) {
  if (std::string why = Unheld(bases, 0, false); !why.empty()) return Refusal(form.Kind, why);
  std::string before = form.Before;
  if (form.Kind == Form::GenBank) {
    if (!SetLength(before, " bp", bases.size()) && !SetLength(before, " aa", bases.size()))
      return Refusal(form.Kind, "no length in LOCUS");
    SetBaseCount(before, bases);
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
    case Form::Text: return "text";
  }
  return "";
}

namespace {

Written Composed(const ReadForm& form, const SeqCells& cells, std::int32_t endPos, std::int16_t lineWidth,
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
    case Form::Text: return Text(form, BasesOf(cells, endPos), lineWidth);
  }
  return {};
}

}  // namespace

Form OpensAs(const ReadForm& form, const SeqCells& cells, std::int32_t endPos) {
  const bool positionBlank =
      endPos >= 1 && (!core::InBuffer(endPos) || cells[static_cast<std::size_t>(endPos - 1)] == ' ');
  return form.Kind == Form::PureForm && !positionBlank ? Form::Text : form.Kind;
}

Written WriteInForm(const ReadForm& form, const SeqCells& cells, std::int32_t endPos, std::int16_t lineWidth,
                    std::string_view fileName) {
  const Written composed = Composed(form, cells, endPos, lineWidth, fileName);
  if (!composed.Ok()) return composed;
  const std::string bytes = (form.ByteOrderMark ? std::string(ByteOrderMark) : std::string()) + composed.Bytes;
  // Cells can be laid out so that the bytes of one form are another's (a
  // PureForm whose first lines are a SelfForm's header and first label,
  // text that starts as FASTA does): the file is what it opens as.
  const Loaded again = ReadSequence(bytes);
  const Form kind = OpensAs(form, cells, endPos);
  if (!again.Ok() || again.Form.Kind != kind || again.Form.ByteOrderMark != form.ByteOrderMark ||
      again.Cells != BasesOf(cells, endPos) ||
      (kind == form.Kind && Composed(again.Form, cells, endPos, lineWidth, fileName).Bytes != composed.Bytes))
    return Refusal(form.Kind, "would misread");
  return {bytes, {}};
}

void SaveInForm(const ReadForm& form) {
  // A file of the editor's own forms is written in FormText's, but for its
  // byte-order mark, which only the form read keeps.
  if ((form.Kind == Form::SelfForm || form.Kind == Form::PureForm) && !form.ByteOrderMark) OpenedForm.reset();
  else OpenedForm = form;
  core::FormText.assign(1, form.Kind == Form::PureForm || form.Kind == Form::Text ? '2' : '1');
}

void FormChosen() { OpenedForm.reset(); }

Written SaveBytes(std::string_view fileName) {
  ReadForm own;
  own.Kind = core::FormText == "1" ? Form::SelfForm : Form::PureForm;
  return WriteInForm(OpenedForm.value_or(own), core::SeqBuffer, core::EndPos, core::LineWidth, fileName);
}

}  // namespace files
