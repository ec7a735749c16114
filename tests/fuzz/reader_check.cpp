// The reading is compared field by field: what comes from bytes fed one at
// a time, or in pieces of a size the bytes choose, is what comes from all of
// them at once. Whatever was read is then saved with the cells as read, one
// base more, and a blank more, in the form read and in SelfForm and PureForm.
#include "fuzz/reader_check.h"

#include <algorithm>

#include "commands/files/reader.h"

namespace fuzzcheck {

namespace {

std::string Same(const files::Loaded& a, const files::Loaded& b) {
  if (a.Error != b.Error) return "refused as \"" + a.Error + "\" and as \"" + b.Error + "\"";
  if (a.Cells != b.Cells) return "cells \"" + a.Cells + "\" and \"" + b.Cells + "\"";
  if (a.Form != b.Form)
    return std::string("forms ") + std::string(files::FormName(a.Form.Kind)) + " and " +
           std::string(files::FormName(b.Form.Kind));
  return {};
}

files::Loaded InPieces(std::string_view bytes, std::size_t piece) {
  files::SequenceReader reader;
  for (std::size_t at = 0; at < bytes.size(); at += piece) reader.Feed(bytes.substr(at, piece));
  return reader.Finish();
}

// Cells 1 to endPos but the blank at endPos, the position after the last one.
std::string Typed(const files::SeqCells& cells, std::int32_t endPos) {
  std::string typed;
  for (std::int32_t i = 1; i <= endPos; ++i)
    typed += i <= static_cast<std::int32_t>(cells.size()) ? static_cast<char>(cells[static_cast<std::size_t>(i - 1)])
                                                          : ' ';
  if (!typed.empty() && typed.back() == ' ') typed.pop_back();
  return typed;
}

}  // namespace

std::string CheckSaved(const files::ReadForm& form, const files::SeqCells& cells, std::int32_t endPos,
                       std::int16_t lineWidth, std::string_view name) {
  const std::string kind(files::FormName(form.Kind));
  const files::Written written = files::WriteInForm(form, cells, endPos, lineWidth, name);
  if (!written.Ok()) {
    if (!written.Error.starts_with(kind + ": ") || !written.Error.ends_with("; Alt-F: another form"))
      return kind + " refused without its reason: " + written.Error;
    // SelfForm holds every sequence there is.
    return form.Kind == files::Form::SelfForm ? "SelfForm refused: " + written.Error : "";
  }
  const files::Loaded again = files::ReadSequence(written.Bytes);
  if (!again.Ok()) return kind + " saved is refused: " + again.Error;
  const files::Form opens = files::OpensAs(form, cells, endPos);
  if (again.Form.Kind != opens) return kind + " saved opens as " + std::string(files::FormName(again.Form.Kind));
  if (again.Form.ByteOrderMark != form.ByteOrderMark) return kind + " saved opens with another byte-order mark";
  if (again.Cells != Typed(cells, endPos)) return kind + " saved opens with other cells: \"" + again.Cells + "\"";
  if (opens == form.Kind && files::WriteInForm(again.Form, cells, endPos, lineWidth, name).Bytes != written.Bytes)
    return kind + " saved and opened is written otherwise";
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}})
    if (std::string why = Same(again, InPieces(written.Bytes, piece)); !why.empty())
      return kind + " saved, read in pieces of " + std::to_string(piece) + ": " + why;
  return {};
}

std::string CheckReader(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const files::Loaded whole = files::ReadSequence(bytes);
  const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 13;
  for (std::size_t each : {std::size_t{1}, piece})
    if (std::string why = Same(whole, InPieces(bytes, each)); !why.empty())
      return "read in pieces of " + std::to_string(each) + ": " + why;
  if (!whole.Ok()) return {};
  const auto width = static_cast<std::int16_t>(1 + size % 60);
  files::ReadForm self, pure;
  pure.Kind = files::Form::PureForm;
  for (const std::string& more : {std::string(), std::string("a"), std::string(" ")}) {
    const std::string typed = (whole.Cells + more).substr(0, core::SeqCapacity);
    files::SeqCells cells;
    cells.fill(' ');
    std::copy(typed.begin(), typed.end(), cells.begin());
    const auto endPos = static_cast<std::int32_t>(typed.size() + 1);
    for (const files::ReadForm& form : {whole.Form, self, pure})
      if (std::string why = CheckSaved(form, cells, endPos, width, "seq.txt"); !why.empty())
        return why + (more.empty() ? "" : " (with \"" + more + "\" added)");
  }
  return {};
}

}  // namespace fuzzcheck
