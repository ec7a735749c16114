// Reading a file back. The form is told by the first bytes: a file that
// starts with ">" has a header line, and its second line starting with the
// label of cell 1 makes it SelfForm, anything else FASTA; a file without a
// header is PureForm or plain text, where every byte but the line ends is a
// cell. The reader keeps only the cells the editor can take, so a file far
// too large is still read to its end once, to say how many cells it holds.
#include "commands/files/open.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <system_error>

#include "commands/core/cursor.h"
#include "commands/files/forms.h"
#include "editor/editor.h"
#include "platform/fileio.h"
#include "platform/filenames.h"
#include "screen/console.h"

namespace files {

namespace {

constexpr std::uint8_t CtrlZ = 26;
constexpr std::uint8_t Blank = ' ';
constexpr std::uint8_t HeaderMark = '>';
constexpr std::int64_t Capacity = core::SeqCapacity;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string LineText(std::int64_t line) { return "line " + std::to_string(line); }

}  // namespace

bool SequenceReader::Feed(std::string_view bytes) {
  for (char b : bytes) {
    if (!error_.empty()) break;
    Take(static_cast<std::uint8_t>(b));
  }
  return error_.empty();
}

void SequenceReader::Fail(std::string message) {
  if (error_.empty()) error_ = std::move(message);
}

std::string SequenceReader::Where() const {
  return LineText(line_) + ", column " + std::to_string(column_);
}

void SequenceReader::Take(std::uint8_t byte) {
  if (ctrlZ_) {
    Fail(LineText(ctrlZLine_) + ", column " + std::to_string(ctrlZColumn_) +
         ": a Ctrl-Z before the end of the file");
    return;
  }
  if (byte == '\n' && afterCr_) {  // the LF of a CR LF
    afterCr_ = false;
    return;
  }
  afterCr_ = byte == '\r';
  if (byte == '\r' || byte == '\n') {
    EndLine();
    return;
  }
  ++column_;
  if (byte == CtrlZ) {
    ctrlZ_ = true;
    ctrlZLine_ = line_;
    ctrlZColumn_ = column_;
    return;
  }
  if (byte < Blank) {
    Fail(Where() + ": a control character (byte " + std::to_string(byte) + ")");
    return;
  }
  LineByte(byte);
}

void SequenceReader::LineByte(std::uint8_t byte) {
  switch (form_) {
    case Form::Unknown:
      if (byte == HeaderMark) {
        form_ = Form::Header;
      } else {
        form_ = Form::Pure;
        Cell(byte);
      }
      break;
    case Form::Header:
      break;  // the name
    case Form::Deciding:
      label_ += static_cast<char>(byte);
      if (label_.size() == LineLabel(1).size()) Decide();
      break;
    case Form::SelfForm:
      SelfFormByte(byte);
      break;
    case Form::Fasta:
      FastaByte(byte);
      break;
    case Form::Pure:
      Cell(byte);
      break;
  }
}

void SequenceReader::EndLine() {
  switch (form_) {
    case Form::Unknown:
      form_ = Form::Pure;
      break;
    case Form::Header:
      form_ = Form::Deciding;
      label_.clear();
      break;
    case Form::Deciding:
      Decide();
      break;
    case Form::SelfForm:
      if (label_.empty()) {
        if (emptyLine_ == 0) emptyLine_ = line_;  // only the end may follow
      } else if (label_.size() < expected_.size()) {
        Fail(LineText(line_) + ": the line label " + Quoted(label_) + " does not count up (it should be " +
             Quoted(expected_) + ")");
      }
      label_.clear();
      break;
    case Form::Fasta:
    case Form::Pure:
      break;
  }
  ++line_;
  column_ = 0;
}

// The second line has its first bytes (or has ended before six of them).
void SequenceReader::Decide() {
  if (label_ == LineLabel(1)) {
    form_ = Form::SelfForm;
    expected_ = label_;
    return;
  }
  form_ = Form::Fasta;
  const std::string first = std::move(label_);
  label_.clear();
  const std::int64_t column = column_;
  for (std::size_t i = 0; i < first.size() && error_.empty(); ++i) {
    column_ = static_cast<std::int64_t>(i) + 1;
    FastaByte(static_cast<std::uint8_t>(first[i]));
  }
  column_ = column;
}

void SequenceReader::SelfFormByte(std::uint8_t byte) {
  if (column_ == 1) {
    if (emptyLine_ != 0) {
      Fail(LineText(emptyLine_) + ": the line label \"\" does not count up (it should be " +
           Quoted(LineLabel(static_cast<std::int32_t>(cellCount_ + 1))) + ")");
      return;
    }
    if (byte == HeaderMark) {
      Fail(LineText(line_) + ": a second \">\" record; a file holds one sequence");
      return;
    }
    expected_ = LineLabel(static_cast<std::int32_t>(std::min<std::int64_t>(cellCount_ + 1, INT32_MAX)));
    label_.clear();
  }
  if (label_.size() < expected_.size()) {
    label_ += static_cast<char>(byte);
    if (label_.size() == expected_.size() && label_ != expected_)
      Fail(LineText(line_) + ": the line label " + Quoted(label_) + " does not count up (it should be " +
           Quoted(expected_) + ")");
    return;
  }
  Cell(byte);
}

void SequenceReader::FastaByte(std::uint8_t byte) {
  if (column_ == 1 && byte == HeaderMark) {
    Fail(LineText(line_) + ": a second \">\" record; a file holds one sequence");
    return;
  }
  if (byte == Blank || (byte >= '0' && byte <= '9')) return;
  Cell(byte);
}

void SequenceReader::Cell(std::uint8_t byte) {
  ++cellCount_;
  lastCell_ = byte;
  if (static_cast<std::int64_t>(cells_.size()) <= Capacity) cells_ += static_cast<char>(byte);
}

Loaded SequenceReader::Finish() {
  if (error_.empty() && form_ == Form::Deciding) Decide();
  if (error_.empty() && form_ == Form::SelfForm && !label_.empty() && label_.size() < expected_.size())
    Fail(LineText(line_) + ": the line label " + Quoted(label_) + " does not count up (it should be " +
         Quoted(expected_) + ")");
  if (!error_.empty()) return {{}, error_};
  std::int64_t count = cellCount_;
  if (count > 0 && lastCell_ == Blank) {
    // The blank at EndPos, one past the last base.
    --count;
    if (static_cast<std::int64_t>(cells_.size()) > count) cells_.pop_back();
  }
  if (count > Capacity)
    return {{}, std::to_string(count) + " cells; the editor holds at most " + std::to_string(Capacity)};
  return {cells_, {}};
}

Loaded ReadSequence(std::string_view bytes) {
  SequenceReader reader;
  reader.Feed(bytes);
  return reader.Finish();
}

Loaded LoadSequence(const std::string& name) {
  SequenceReader reader;
  int error = platform::ReadFileInPieces(name, [&reader](std::string_view piece) { return reader.Feed(piece); });
  if (error == ENOENT) return {};
  if (error != 0) return {{}, std::generic_category().message(error)};
  return reader.Finish();
}

// Every renumbering draws the whole gutter over the one before, so only the
// last is ever seen: it is drawn once, for the last cell that ends a line.
void EnterCells(std::string_view cells) {
  std::int16_t lineEnd = 0;
  for (char ch : cells) {
    if (!core::InBuffer(core::CurPos)) break;
    const auto c = static_cast<std::uint8_t>(ch);
    core::SeqBuffer[static_cast<std::size_t>(core::CurPos - 1)] = c;
    if (core::CurPos % core::LineWidth == 0) lineEnd = core::CurPos;
    screen::WriteChar(c);
    core::CurPos = static_cast<std::int16_t>(core::CurPos + 1);
    if (static_cast<std::int32_t>(core::CurPos) > core::EndPos) core::EndPos = core::CurPos;
  }
  if (lineEnd != 0) core::NumberGutter(lineEnd);
}

void OpenInEditor(const OpenedFile& file) {
  EnterCells(file.Cells);
  // The keyboard line holds the name as it is typed and only what can be typed.
  const std::optional<std::string> shown = platform::TypedNameOfPath(file.Name);
  bool typeable = shown.has_value();
  for (char c : shown.value_or("")) typeable = typeable && static_cast<std::uint8_t>(c) >= Blank;
  if (typeable) screen::SetPreviousLine(*shown);
  core::Unsaved = false;
}

}  // namespace files
