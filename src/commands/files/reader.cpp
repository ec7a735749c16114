// Reading a file back. The first bytes tell the form: ">" a header line
// (SelfForm when the second line starts with the label of cell 1, FASTA
// otherwise), "LOCUS " GenBank, "ID   " EMBL, "@" FASTQ; any other start is
// PureForm or plain text, where every byte but the line ends is a cell.
// The editor's own PureForm can start with any of these marks, or with the
// bytes of a byte-order mark, so beside the form its start tells, the whole
// file is also read as PureForm; a file laid out exactly as the save writes
// PureForm is PureForm, unless it is SelfForm. Each reading keeps only the
// cells the editor can take and what its form needs written back, so
// memory stays bounded, and reading stops once the file is known to be
// refused.
#include "commands/files/reader.h"

#include <algorithm>
#include <cstdint>

#include "editor/editor.h"
#include "platform/localetext.h"

namespace files {

namespace {

constexpr std::uint8_t CtrlZ = 26;
constexpr std::uint8_t Blank = ' ';
constexpr std::int64_t Capacity = core::SeqCapacity;
// What a form keeps besides the cells: headers, annotations, qualities.
constexpr std::size_t KeptLimit = std::size_t{1} << 20;
// The widest line the save writes: the options dialog's widest window.
constexpr std::int64_t WidestLine = 60;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

enum class End : std::uint8_t { Lf, CrLf, Cr };

std::string_view EndText(End end) {
  switch (end) {
    case End::Lf: return "\n";
    case End::CrLf: return "\r\n";
    case End::Cr: return "\r";
  }
  return "\n";
}

// Where the byte just taken stands: 1-based; column 0 before a line's first byte.
struct Where {
  std::int64_t Line = 1;
  std::int64_t Column = 0;
};

// Bytes of the file a message quotes, escaped as names in messages are.
std::string Quoted(std::string_view text) { return "\"" + platform::ShownInMessage(text) + "\""; }

std::string LineText(std::int64_t line) { return "line " + std::to_string(line); }

bool IsDigit(std::uint8_t b) { return b >= '0' && b <= '9'; }

const std::string TooManyCells = "more than " + std::to_string(Capacity) + " cells";

std::string TooMuchKept(const Where& at) {
  return LineText(at.Line) + ": more than 1 MiB besides the bases; the editor keeps at most that";
}

std::string SecondRecord(const Where& at) {
  return LineText(at.Line) + ": a second record; a file holds one sequence";
}

Loaded Refused(std::string error) {
  Loaded loaded;
  loaded.Error = std::move(error);
  return loaded;
}

Loaded Read(std::string cells, ReadForm form) {
  Loaded loaded;
  loaded.Cells = std::move(cells);
  loaded.Form = std::move(form);
  return loaded;
}

ReadForm FormOf(Form kind) {
  ReadForm form;
  form.Kind = kind;
  return form;
}

// SelfForm and PureForm: the cells of the first line, where it has some.
ReadForm WithWidth(ReadForm form, std::int64_t cells) {
  if (cells > 0) form.Width = static_cast<std::int32_t>(std::min<std::int64_t>(cells, Capacity));
  return form;
}

// The cells of one reading: all of them counted, the first ones kept, as
// many as the editor holds and one more.
class CellStore {
 public:
  void Add(std::uint8_t byte) {
    ++count_;
    last_ = byte;
    if (static_cast<std::int64_t>(kept_.size()) <= Capacity) kept_ += static_cast<char>(byte);
  }
  std::int64_t Count() const { return count_; }
  std::uint8_t Last() const { return last_; }
  // More cells than the editor holds, whatever follows: a blank past the
  // last may still be the position after the last base.
  bool Overflowing() const { return count_ > Capacity + 1 || (count_ == Capacity + 1 && last_ != Blank); }
  // The cells; the editor's forms end with the blank at the position.
  Loaded Take(ReadForm form, bool positionBlank) {
    std::int64_t count = count_;
    if (positionBlank && count > 0 && last_ == Blank) {
      --count;
      if (static_cast<std::int64_t>(kept_.size()) > count) kept_.pop_back();
    }
    if (count > Capacity) return Refused(TooManyCells);
    return Read(std::move(kept_), std::move(form));
  }
  const std::string& Kept() const { return kept_; }

 private:
  std::string kept_;
  std::int64_t count_ = 0;
  std::uint8_t last_ = 0;
};

// A reading that may find its file bad: the first reason found is kept.
class Failing {
 protected:
  void Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
  }
  std::string error_;
};

// Every byte but the line ends is a cell. It also tells whether the file is
// laid out exactly as the save writes PureForm: CR LF lines of one width up
// to the widest, a last line shorter than the others or none, and the blank
// at the position as the last cell.
class PureReader {
 public:
  void Byte(std::uint8_t byte) {
    cells_.Add(byte);
    if (++length_ > WidestLine) laidOut_ = false;
  }
  void LineEnd(End end) {
    if (end != End::CrLf || length_ == 0 || (width_ != 0 && length_ != width_)) laidOut_ = false;
    if (lines_++ == 0) firstWidth_ = length_;
    width_ = length_;
    length_ = 0;
  }
  bool Overflowing() const { return cells_.Overflowing(); }
  bool MayBeLaidOut() const { return laidOut_ && cells_.Count() <= Capacity + 1; }
  bool LaidOut() const {
    return MayBeLaidOut() && cells_.Count() > 0 && cells_.Last() == Blank &&
           length_ < (width_ == 0 ? WidestLine : width_);
  }
  Loaded Finish() { return cells_.Take(WithWidth(FormOf(Form::PureForm), lines_ == 0 ? length_ : firstWidth_), true); }

 private:
  CellStore cells_;
  std::int64_t length_ = 0;  // of the line so far
  std::int64_t width_ = 0;   // of the lines that have ended, 0 before the first
  std::int64_t lines_ = 0;   // that have ended
  std::int64_t firstWidth_ = 0;
  bool laidOut_ = true;
};

// How the lines of cells of FASTA or plain text are laid out. They are
// alike when all but the last hold as many cells as the first and the last
// no more; lines without cells do not count. One kind of line end is kept;
// lines ended in several kinds get the editor's own.
class Layout {
 public:
  void Cell() { ++lineCells_; }
  void Ended(End end) { ends_ = static_cast<std::uint8_t>(ends_ | 1u << static_cast<unsigned>(end)); }
  // The line is complete: ended, or the last of the file.
  void LineDone() {
    if (lineCells_ == 0) return;
    if (++lines_ == 1) {
      width_ = lineCells_;
    } else if (shorter_ || lineCells_ > width_) {
      uniform_ = false;
    } else if (lineCells_ < width_) {
      shorter_ = true;
    }
    lineCells_ = 0;
  }
  std::int64_t Lines() const { return lines_; }
  // The width and line end of the form; withoutEnds where no line ended.
  void Apply(ReadForm& form, std::string_view withoutEnds) const {
    form.LineEnd = withoutEnds;
    for (End end : {End::Lf, End::CrLf, End::Cr})
      if (ends_ == 1u << static_cast<unsigned>(end)) form.LineEnd = EndText(end);
    if (ends_ != 0 && (ends_ & (ends_ - 1)) != 0) form.LineEnd = EndText(End::CrLf);
    if (lines_ == 1) form.Width = ReadForm::OneLine;
    else if (lines_ > 1 && uniform_) form.Width = static_cast<std::int32_t>(width_);
  }

 private:
  std::int64_t lineCells_ = 0;
  std::int64_t lines_ = 0;  // lines with cells
  std::int64_t width_ = 0;  // the cells of the first of them
  bool shorter_ = false;    // a line shorter than the first has ended
  bool uniform_ = true;
  std::uint8_t ends_ = 0;   // a bit for each kind of line end seen
};

// Plain text: every byte but the line ends is a cell, in lines kept as
// they were laid out.
class TextReader {
 public:
  void Byte(std::uint8_t byte) {
    cells_.Add(byte);
    layout_.Cell();
  }
  void LineEnd(End end) {
    layout_.Ended(end);
    layout_.LineDone();
  }
  bool Overflowing() const { return cells_.Overflowing(); }
  // A file of one line without an end stays so; one of no cells and no
  // line ends gets the editor's.
  Loaded Finish() {
    layout_.LineDone();
    ReadForm form = FormOf(Form::Text);
    layout_.Apply(form, layout_.Lines() == 1 ? "" : EndText(End::CrLf));
    return cells_.Take(std::move(form), true);
  }

 private:
  CellStore cells_;
  Layout layout_;
};

// A file that starts with ">": SelfForm, decided by the label of cell 1 at
// the start of the second line, or FASTA.
class HeaderReader : Failing {
 public:
  void Byte(std::uint8_t byte, const Where& at);
  void LineEnd(End end, const Where& at);
  // Reads what is left undecided: after the last byte.
  void Close(const Where& at);
  bool IsSelfForm() const { return error_.empty() && part_ == Part::SelfForm; }
  bool Settled() const { return !error_.empty() || cells_.Overflowing(); }
  Loaded Finish();

 private:
  enum class Part { Header, Deciding, SelfForm, Fasta };

  void Decide(const Where& at);
  void SelfFormByte(std::uint8_t byte, const Where& at);
  void FastaByte(std::uint8_t byte, const Where& at);
  std::string LabelError(const Where& at) const {
    return LineText(at.Line) + ": the line label " + Quoted(label_) + " does not count up (it should be " +
           Quoted(expected_) + ")";
  }

  Part part_ = Part::Header;
  CellStore cells_;
  std::string header_;
  std::string label_;           // SelfForm: the label bytes of this line so far
  std::string expected_;        // SelfForm: the label this line must have
  std::int64_t emptyLine_ = 0;  // SelfForm: the first empty line of a run of them, 0 when none
  Layout layout_;               // FASTA: its lines of bases (and the header's line end)
  std::int64_t width_ = 0;       // SelfForm: the cells of its first line
};

void HeaderReader::Byte(std::uint8_t byte, const Where& at) {
  switch (part_) {
    case Part::Header:
      header_ += static_cast<char>(byte);
      if (header_.size() > KeptLimit) Fail(TooMuchKept(at));
      break;
    case Part::Deciding:
      label_ += static_cast<char>(byte);
      if (label_.size() == LineLabel(1).size()) Decide(at);
      break;
    case Part::SelfForm:
      SelfFormByte(byte, at);
      break;
    case Part::Fasta:
      FastaByte(byte, at);
      break;
  }
}

void HeaderReader::LineEnd(End end, const Where& at) {
  layout_.Ended(end);
  switch (part_) {
    case Part::Header:
      part_ = Part::Deciding;
      label_.clear();
      break;
    case Part::Deciding:
      Decide(at);
      if (part_ == Part::Fasta) layout_.LineDone();
      break;
    case Part::SelfForm:
      if (label_.empty()) {
        if (emptyLine_ == 0) emptyLine_ = at.Line;  // only the end may follow
      } else if (label_.size() < expected_.size()) {
        Fail(LabelError(at));
      }
      if (width_ == 0) width_ = cells_.Count();
      label_.clear();
      break;
    case Part::Fasta:
      layout_.LineDone();
      break;
  }
}

// The second line has its first bytes (or has ended before six of them).
void HeaderReader::Decide(const Where& at) {
  if (label_ == LineLabel(1)) {
    part_ = Part::SelfForm;
    expected_ = label_;
    return;
  }
  part_ = Part::Fasta;
  const std::string first = std::move(label_);
  label_.clear();
  for (std::size_t i = 0; i < first.size() && error_.empty(); ++i)
    FastaByte(static_cast<std::uint8_t>(first[i]), {at.Line, static_cast<std::int64_t>(i) + 1});
}

void HeaderReader::SelfFormByte(std::uint8_t byte, const Where& at) {
  if (at.Column == 1) {
    if (emptyLine_ != 0) {
      Fail(LineText(emptyLine_) + ": the line label \"\" does not count up (it should be " +
           Quoted(LineLabel(static_cast<std::int32_t>(cells_.Count() + 1))) + ")");
      return;
    }
    if (byte == '>') {
      Fail(LineText(at.Line) + ": a second \">\" record; a file holds one sequence");
      return;
    }
    expected_ = LineLabel(static_cast<std::int32_t>(std::min<std::int64_t>(cells_.Count() + 1, INT32_MAX)));
    label_.clear();
  }
  if (label_.size() < expected_.size()) {
    label_ += static_cast<char>(byte);
    if (label_.size() == expected_.size() && label_ != expected_) Fail(LabelError(at));
    return;
  }
  cells_.Add(byte);
}

void HeaderReader::FastaByte(std::uint8_t byte, const Where& at) {
  if (at.Column == 1 && byte == '>') {
    Fail(LineText(at.Line) + ": a second \">\" record; a file holds one sequence");
    return;
  }
  if (byte == Blank || IsDigit(byte)) return;
  cells_.Add(byte);
  layout_.Cell();
}

void HeaderReader::Close(const Where& at) {
  if (error_.empty() && part_ == Part::Deciding) Decide(at);
  if (part_ == Part::Fasta) layout_.LineDone();
  if (error_.empty() && part_ == Part::SelfForm && !label_.empty() && label_.size() < expected_.size())
    Fail(LabelError(at));
}

Loaded HeaderReader::Finish() {
  if (!error_.empty()) return Refused(error_);
  if (part_ == Part::SelfForm)
    return cells_.Take(WithWidth(FormOf(Form::SelfForm), width_ == 0 ? cells_.Count() : width_), true);
  ReadForm form = FormOf(Form::Fasta);
  form.Before = std::move(header_);
  layout_.Apply(form, EndText(End::Lf));
  return cells_.Take(std::move(form), false);
}

// GenBank and EMBL: lines of annotations, the line that starts the bases
// (ORIGIN, SQ), lines of bases with their numbers and blanks, "//".
class AnnotatedReader : Failing {
 public:
  void Begin(Form kind) { kind_ = kind; }
  void Byte(std::uint8_t byte, const Where& at);
  void LineEnd(End end, const Where& at);
  bool Settled() const { return !error_.empty() || cells_.Overflowing(); }
  Loaded Finish(const Where& at);

 private:
  enum class Part { Head, Bases, Tail };

  std::string_view StartWord() const { return kind_ == Form::GenBank ? "ORIGIN" : "SQ"; }
  // Every byte kept counts, the line ends of the lines kept too.
  void Keep(const Where& at) {
    if (before_.size() + start_.size() + after_.size() + line_.size() > KeptLimit) Fail(TooMuchKept(at));
  }

  Form kind_ = Form::GenBank;
  Part part_ = Part::Head;
  CellStore cells_;
  std::string line_;  // Head, Tail: the line so far
  std::string before_, start_, after_, lineEnd_;
  bool slash_ = false;  // Bases: the line so far is one "/"
};

void AnnotatedReader::Byte(std::uint8_t byte, const Where& at) {
  switch (part_) {
    case Part::Head:
      line_ += static_cast<char>(byte);
      Keep(at);
      return;
    case Part::Tail:
      // After the "//" line only empty lines may come.
      if (!after_.empty() && byte != Blank) Fail(SecondRecord(at));
      line_ += static_cast<char>(byte);
      Keep(at);
      return;
    case Part::Bases:
      break;
  }
  if (at.Column == 1 && byte == '/') {
    slash_ = true;
    return;
  }
  if (slash_) {
    slash_ = false;
    if (at.Column == 2 && byte == '/') {
      part_ = Part::Tail;
      line_ = "//";
      return;
    }
    cells_.Add('/');
  }
  if (byte != Blank && !IsDigit(byte)) cells_.Add(byte);
}

void AnnotatedReader::LineEnd(End end, const Where& at) {
  switch (part_) {
    case Part::Head:
      if (line_.starts_with(StartWord())) {
        part_ = Part::Bases;
        start_ = std::move(line_);
        lineEnd_ = EndText(end);
      } else if (line_.starts_with("//")) {
        Fail(LineText(at.Line) + ": " + std::string(FormName(kind_)) + " without its " +
             std::string(StartWord()) + " line");
      } else {
        before_ += line_;
        before_ += EndText(end);
      }
      break;
    case Part::Bases:
      if (slash_) cells_.Add('/');
      slash_ = false;
      break;
    case Part::Tail:
      after_ += line_;
      after_ += EndText(end);
      break;
  }
  line_.clear();
  Keep(at);
}

// A file cut before its "//" is read as far as it goes, a "/" that starts
// its last line a cell, and is written back whole, "//" line and all; one
// cut before its ORIGIN or SQ line is refused, as it has no bases.
Loaded AnnotatedReader::Finish(const Where& at) {
  if (part_ == Part::Head && !cells_.Overflowing())
    Fail(LineText(at.Line) + ": " + std::string(FormName(kind_)) + " without its " + std::string(StartWord()) +
         " line");
  if (part_ == Part::Bases) {
    if (slash_) cells_.Add('/');
    line_ = "//" + lineEnd_;
  }
  after_ += line_;
  if (!error_.empty()) return Refused(error_);
  ReadForm form = FormOf(kind_);
  form.Before = std::move(before_);
  form.Start = std::move(start_);
  form.After = std::move(after_);
  form.LineEnd = std::move(lineEnd_);
  return cells_.Take(std::move(form), false);
}

// FASTQ: an "@" line, lines of bases, a "+" line, as many qualities as
// bases; the file is kept whole, as it is written back only with its bases.
class FastqReader : Failing {
 public:
  void Byte(std::uint8_t byte, const Where& at);
  void LineEnd(End end, const Where& at);
  bool Settled() const { return !error_.empty() || cells_.Overflowing(); }
  Loaded Finish(const Where& at);

 private:
  enum class Part { Header, Bases, Plus, Qualities, Done };

  void Keep(std::string_view bytes, const Where& at) {
    whole_ += bytes;
    if (whole_.size() > KeptLimit) Fail(TooMuchKept(at));
  }
  std::string QualityError(const Where& at) const {
    return LineText(at.Line) + ": " + std::to_string(qualities_) + " qualities for " +
           std::to_string(cells_.Count()) + " bases";
  }

  Part part_ = Part::Header;
  CellStore cells_;
  std::string whole_;
  std::int64_t qualities_ = 0;
};

void FastqReader::Byte(std::uint8_t byte, const Where& at) {
  const char c = static_cast<char>(byte);
  Keep(std::string_view(&c, 1), at);
  switch (part_) {
    case Part::Header:
    case Part::Plus:
      break;
    case Part::Bases:
      if (at.Column == 1 && byte == '+') part_ = Part::Plus;
      else cells_.Add(byte);
      break;
    case Part::Qualities:
      if (++qualities_ > cells_.Count()) Fail(QualityError(at));
      break;
    case Part::Done:
      if (byte != Blank) Fail(SecondRecord(at));
      break;
  }
}

void FastqReader::LineEnd(End end, const Where& at) {
  Keep(EndText(end), at);
  if (part_ == Part::Header) part_ = Part::Bases;
  else if (part_ == Part::Plus) part_ = Part::Qualities;
  if (part_ == Part::Qualities && qualities_ == cells_.Count()) part_ = Part::Done;
}

Loaded FastqReader::Finish(const Where& at) {
  if (part_ == Part::Header || part_ == Part::Bases) Fail(LineText(at.Line) + ": FASTQ without its \"+\" line");
  if ((part_ == Part::Plus || part_ == Part::Qualities) && qualities_ != cells_.Count()) Fail(QualityError(at));
  if (!error_.empty()) return Refused(error_);
  ReadForm form = FormOf(Form::Fastq);
  form.Before = std::move(whole_);
  form.Bases = cells_.Kept();
  return cells_.Take(std::move(form), false);
}

// What the start of the first line says the file is.
enum class Mark { Unknown, None, Header, GenBank, Embl, Fastq };

constexpr std::size_t MarkLength = 6;

Mark MarkOf(std::string_view start) {
  if (start.starts_with(">")) return Mark::Header;
  if (start.starts_with("LOCUS ")) return Mark::GenBank;
  if (start.starts_with("ID   ")) return Mark::Embl;
  if (start.starts_with("@")) return Mark::Fastq;
  return Mark::None;
}

}  // namespace

// The bytes split into lines, checked for what no form holds, and handed
// to the readings.
struct SequenceReader::State {
  void Start();
  void Take(std::uint8_t byte);
  void Dispatch(std::uint8_t byte, const Where& at);
  void EndLine(End end);
  void ChooseMark();
  bool Settled() const;
  Loaded Finish();
  Loaded FinishInMark();

  std::string error;
  Where at;
  std::size_t bomMatched = 0;  // of the byte-order mark, while the file may start with it
  bool started = false;        // past where a byte-order mark may be
  bool byteOrderMark = false;  // the file started with one
  bool afterCr = false;        // a CR came, which an LF may complete
  bool ctrlZ = false;          // a Ctrl-Z came, which must be the last byte
  Where ctrlZAt;
  std::string start;           // the first line's first bytes, until its mark is known
  Mark mark = Mark::Unknown;
  PureReader pure;  // every byte, a byte-order mark's too
  TextReader text;
  HeaderReader header;
  AnnotatedReader annotated;
  FastqReader fastq;
};

// Past where a byte-order mark may be: the bytes that began like one but
// were not it are bytes of the file.
void SequenceReader::State::Start() {
  started = true;
  for (char b : ByteOrderMark.substr(0, bomMatched)) Take(static_cast<std::uint8_t>(b));
}

void SequenceReader::State::Take(std::uint8_t byte) {
  if (!started) {
    if (byte == static_cast<std::uint8_t>(ByteOrderMark[bomMatched])) {
      if (++bomMatched == ByteOrderMark.size()) {
        started = byteOrderMark = true;
        for (char b : ByteOrderMark) pure.Byte(static_cast<std::uint8_t>(b));
      }
      return;
    }
    Start();
  }
  if (ctrlZ) {
    if (error.empty())
      error = LineText(ctrlZAt.Line) + ", column " + std::to_string(ctrlZAt.Column) +
              ": a Ctrl-Z before the end of the file";
    return;
  }
  // A CR ends its line once the next byte tells whether it is a CR LF.
  if (byte == '\n' && afterCr) {
    afterCr = false;
    EndLine(End::CrLf);
    return;
  }
  if (afterCr) EndLine(End::Cr);
  afterCr = byte == '\r';
  if (afterCr) return;
  if (byte == '\n') {
    EndLine(End::Lf);
    return;
  }
  ++at.Column;
  if (byte == CtrlZ) {
    ctrlZ = true;
    ctrlZAt = at;
    return;
  }
  if (byte < Blank) {
    if (error.empty())
      error = LineText(at.Line) + ", column " + std::to_string(at.Column) + ": a control character (byte " +
              std::to_string(byte) + ")";
    return;
  }
  if (mark == Mark::Unknown) {
    start += static_cast<char>(byte);
    if (start.size() == MarkLength) ChooseMark();
    return;
  }
  Dispatch(byte, at);
}

void SequenceReader::State::ChooseMark() {
  mark = MarkOf(start);
  if (mark == Mark::GenBank) annotated.Begin(Form::GenBank);
  if (mark == Mark::Embl) annotated.Begin(Form::Embl);
  for (std::size_t i = 0; i < start.size(); ++i)
    Dispatch(static_cast<std::uint8_t>(start[i]), {1, static_cast<std::int64_t>(i) + 1});
  start.clear();
}

void SequenceReader::State::Dispatch(std::uint8_t byte, const Where& where) {
  pure.Byte(byte);
  switch (mark) {
    case Mark::Header: header.Byte(byte, where); break;
    case Mark::GenBank:
    case Mark::Embl: annotated.Byte(byte, where); break;
    case Mark::Fastq: fastq.Byte(byte, where); break;
    case Mark::None: text.Byte(byte); break;
    case Mark::Unknown: break;
  }
}

void SequenceReader::State::EndLine(End end) {
  if (mark == Mark::Unknown) ChooseMark();
  pure.LineEnd(end);
  switch (mark) {
    case Mark::Header: header.LineEnd(end, at); break;
    case Mark::GenBank:
    case Mark::Embl: annotated.LineEnd(end, at); break;
    case Mark::Fastq: fastq.LineEnd(end, at); break;
    case Mark::None: text.LineEnd(end); break;
    case Mark::Unknown: break;
  }
  ++at.Line;
  at.Column = 0;
}

// Known to be refused, or known to be the editor's own PureForm no more and
// refused in the form its start tells.
bool SequenceReader::State::Settled() const {
  if (!error.empty()) return true;
  if (pure.MayBeLaidOut()) return false;
  switch (mark) {
    case Mark::Header: return header.Settled();
    case Mark::GenBank:
    case Mark::Embl: return annotated.Settled();
    case Mark::Fastq: return fastq.Settled();
    case Mark::None: return text.Overflowing();
    case Mark::Unknown: break;
  }
  return false;
}

Loaded SequenceReader::State::Finish() {
  if (!started) Start();
  if (afterCr) {
    afterCr = false;
    EndLine(End::Cr);
  }
  if (!error.empty()) return Refused(error);
  if (mark == Mark::Unknown) ChooseMark();
  if (mark == Mark::Header) header.Close(at);
  if (pure.LaidOut() && !(mark == Mark::Header && header.IsSelfForm())) return pure.Finish();
  Loaded loaded = FinishInMark();
  loaded.Form.ByteOrderMark = byteOrderMark;
  return loaded;
}

// The reading the file's start tells, once it is not the editor's PureForm.
Loaded SequenceReader::State::FinishInMark() {
  switch (mark) {
    case Mark::Header: return header.Finish();
    case Mark::GenBank:
    case Mark::Embl: return annotated.Finish(at);
    case Mark::Fastq: return fastq.Finish(at);
    case Mark::None:
    case Mark::Unknown: break;
  }
  return text.Finish();
}

SequenceReader::SequenceReader() : state_(std::make_unique<State>()) {}

SequenceReader::~SequenceReader() = default;

bool SequenceReader::Feed(std::string_view bytes) {
  for (char b : bytes) {
    if (state_->Settled()) return false;
    state_->Take(static_cast<std::uint8_t>(b));
  }
  return !state_->Settled();
}

Loaded SequenceReader::Finish() { return state_->Finish(); }

Loaded ReadSequence(std::string_view bytes) {
  SequenceReader reader;
  reader.Feed(bytes);
  return reader.Finish();
}

}  // namespace files
