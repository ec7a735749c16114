// Reading a saved sequence back: every form the editor writes and the forms
// others write, the bad files refused with their one-line reasons, and the
// same cells however the bytes arrive.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <fstream>
#include <ostream>
#include <string>

#include "commands/files/forms.h"
#include "commands/files/formats.h"
#include "commands/files/open.h"
#include "editor/editor.h"

namespace {

namespace fs = std::filesystem;

// One row of the two tables below. Bytes is a std::string with its own length, so a case may hold
// a zero byte; such a case needs the s suffix on its literal, as in NulInSelfForm, or the string
// would end at that byte.
struct ReadCase {
  const char* Name;
  std::string Bytes;
  std::string Cells;  // the cells, or the reason the file is refused
};

// gtest finds this by argument lookup and calls it for a case in its messages, so a failure names
// the case instead of dumping its contents, which for one case run past a megabyte.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.Name; }

// The name becomes part of the test's name, so gtest wants it unique within its table and made of
// letters and digits, with no blanks or dashes.
std::string CaseName(const ::testing::TestParamInfo<ReadCase>& info) { return info.param.Name; }

// The bytes fed one at a time.
files::Loaded ReadBytewise(std::string_view bytes) {
  // Feed's result is ignored on purpose: after a refusal the remaining bytes still go in, and
  // Finish must report the first reason all the same. The view points at the loop's own copy of
  // the byte, which is gone at the next turn, so a reader that kept the view rather than the byte
  // would fail here.
  files::SequenceReader reader;
  for (char b : bytes) reader.Feed(std::string_view(&b, 1));
  return reader.Finish();
}

// Bytes in a message: those outside printable ASCII as \xNN.
std::string Printable(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    // Where char is signed, 0x82 would reach snprintf as -126 and print as FFFFFF82, which the
    // small buffer would cut to \xFF.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      // Room for the backslash, the x, two digits and the closing zero, as in \x1A.
      std::array<char, 5> hex{};
      std::snprintf(hex.data(), hex.size(), "\\x%02X", b);
      out += hex.data();
    }
  }
  return out;
}

std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

using namespace std::string_literals;

// Files that must be accepted. In the editor's own two forms the last blank is the position, not a
// cell: "ACG  " gives "ACG " and loses one blank, not two. SelfForm also starts each line with a
// label, the number of its first cell in five columns and then a blank, so lines of four cells are
// labelled 1, 5, 9. Digits and blanks after a label are cells there ("    5 1 2 " adds "1 2"),
// while in FASTA they are layout and dropped.
class Reads : public ::testing::TestWithParam<ReadCase> {};

// Reading twice checks that the result does not depend on where the pieces break. Byte by byte, a
// CR and its LF, a label or a byte order mark reaches the reader split, so it has to carry its
// state from one Feed to the next.
TEST_P(Reads, TheCellsOfTheFile) {
  const ReadCase& c = GetParam();
  files::Loaded whole = files::ReadSequence(c.Bytes);
  EXPECT_EQ(whole.Error, "");
  EXPECT_EQ(whole.Cells, c.Cells);
  files::Loaded bytewise = ReadBytewise(c.Bytes);
  EXPECT_EQ(bytewise.Error, "");
  EXPECT_EQ(bytewise.Cells, c.Cells);
}

// A leading byte order mark is dropped unless its three bytes fit the layout as cells. Before
// "ACGT\r\nAC " they make a first line of seven and a shorter last one, a valid PureForm, so they
// stay. With a second full line of four, the lines would be seven and four long, so the mark goes.
// Its literal is split before ACGT because a hex escape takes in every hex digit that follows, and
// A and C are hex digits.
INSTANTIATE_TEST_SUITE_P(
    Forms, Reads,
    ::testing::Values(
        ReadCase{"SelfFormWorkedExample", ">seq.txt\r\n    1 ACGT\r\n    5 AC ", "ACGTAC"},
        ReadCase{"PureFormWorkedExample", "ACGT\r\nAC ", "ACGTAC"},
        ReadCase{"SelfFormWithLf", ">seq.txt\n    1 ACGT\n    5 AC ", "ACGTAC"},
        ReadCase{"PureFormWithLf", "ACGT\nAC ", "ACGTAC"},
        ReadCase{"SelfFormWithCtrlZ", ">seq.txt\r\n    1 ACGT\r\n    5 AC \x1a", "ACGTAC"},
        ReadCase{"PureFormWithCtrlZ", "ACGT\r\nAC \x1a", "ACGTAC"},
        ReadCase{"SelfFormEndingInALabel", ">s\r\n    1 ACG \r\n    5 ", "ACG"},
        ReadCase{"SelfFormFullLineThenTheBlank", ">s\r\n    1 ACGT\r\n    5  ", "ACGT"},
        ReadCase{"SelfFormNothingTyped", ">s\r\n    1  ", ""},
        ReadCase{"PureFormNothingTyped", " ", ""},
        ReadCase{"PureFormNothingTypedWidth1", " \r\n", ""},
        ReadCase{"SelfFormWidth1", ">s\r\n    1 A\r\n    2 C\r\n    3  ", "AC"},
        ReadCase{"SelfFormNameWithBlanksAndFolders", ">my dir/a b.seq\r\n    1 AC ", "AC"},
        ReadCase{"SelfFormCellsThatLookLikeMarks", ">s\r\n    1 >A<|\r\n    5 1 2 ", ">A<|1 2"},
        ReadCase{"SelfFormLineEndsAfterIt", ">s\r\n    1 ACGT\r\n    5 AC \r\n\r\n", "ACGTAC"},
        ReadCase{"BlankCellsInside", "AC G \r\n", "AC G"},
        ReadCase{"OnlyOneTrailingBlankIsThePosition", "ACG  ", "ACG "},
        ReadCase{"CodePageBytesAndDel", "A\x82\xdb\x7f", "A\x82\xdb\x7f"},
        ReadCase{"GreaterThanInsidePureForm", "AC>G\r\n>TT ", "AC>G>TT"},
        ReadCase{"Fasta", ">x some description\nACGTACGTAC\nGTAC\n", "ACGTACGTACGTAC"},
        ReadCase{"FastaNumberedAndSpaced", ">x\n        1 acgtacgtac gtacgtacgt\n       21 ac\n",
                 "acgtacgtacgtacgtacgtac"},
        ReadCase{"FastaCrLfAndEmptyLines", ">x\r\n\r\nAC\r\n\r\nGT\r\n", "ACGT"},
        ReadCase{"FastaWithoutLineEnd", ">x\nAC", "AC"},
        ReadCase{"FastaSecondLineLongerThanALabel", ">x\nACGTACGT", "ACGTACGT"},
        ReadCase{"HeaderOnly", ">x", ""},
        ReadCase{"HeaderOnlyWithLineEnd", ">x\n", ""},
        ReadCase{"PlainText", "ACGT\n", "ACGT"},
        ReadCase{"PlainTextLines", "ACGTACGT\nACGT\nAC\n", "ACGTACGTACGTAC"},
        ReadCase{"PlainTextEmptyFirstLine", "\nACGT\n", "ACGT"},
        ReadCase{"LoneCrLineEnds", "AC\rGT\r", "ACGT"},
        ReadCase{"EmptyFile", "", ""},
        ReadCase{"ByteOrderMarkBeforePureForm", "\xEF\xBB\xBF" "ACGT\r\nACGT\r\nAC ", "ACGTACGTAC"},
        // ... unless the whole file, the mark's bytes too, is laid out as the editor's PureForm.
        ReadCase{"PureFormStartingWithTheBytesOfAByteOrderMark", "\xEF\xBB\xBF" "ACGT\r\nAC ", "\xEF\xBB\xBF" "ACGTAC"},
        ReadCase{"ByteOrderMarkBeforeSelfForm", "\xEF\xBB\xBF>s\r\n    1 ACGT\r\n    5 AC ", "ACGTAC"},
        ReadCase{"ByteOrderMarkBeforeFasta", "\xEF\xBB\xBF>x\nACGT\n", "ACGT"},
        ReadCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF", ""},
        ReadCase{"ByteOrderMarkOnlyAtTheStart", "A\xEF\xBB\xBF", "A\xEF\xBB\xBF"},
        ReadCase{"BytesThatBeginLikeAByteOrderMark", "\xEF\xBBGT", "\xEF\xBBGT"},
        // The editor's PureForm, whatever its first cells.
        ReadCase{"PureFormStartingWithAGreaterThan", ">ACG\r\nT ", ">ACGT"},
        ReadCase{"PureFormOfOneLineStartingWithAGreaterThan", ">AC ", ">AC"},
        ReadCase{"PureFormStartingWithTwoGreaterThans", ">A\r\n>C\r\n ", ">A>C"},
        ReadCase{"PureFormWidth1StartingWithAGreaterThan", ">\r\nA\r\n \r\n", ">A"},
        ReadCase{"PureFormStartingLikeFastq", "@AC\r\n+GT\r\n ", "@AC+GT"},
        ReadCase{"PureFormStartingLikeGenBank", "LOCUS \r\nA ", "LOCUS A"},
        ReadCase{"PureFormStartingLikeEmbl", "ID   \r\n ", "ID   "},
        ReadCase{"GenBank",
                 "LOCUS       X   12 bp    DNA\nFEATURES   Location\n     gene  1..12\nORIGIN\n"
                 "        1 acgtacgtac gt\n//\n",
                 "acgtacgtacgt"},
        ReadCase{"GenBankWithCrLfAndASlashBase", "LOCUS  X 3 bp\r\nORIGIN\r\n        1 a/c\r\n//\r\n", "a/c"},
        ReadCase{"GenBankWithoutItsEnd", "LOCUS  X 3 bp\nORIGIN\n        1 acg\n", "acg"},
        ReadCase{"GenBankEndingInASlashThatStartsALine", "LOCUS  X 4 bp\nORIGIN\n        1 acg\n/", "acg/"},
        ReadCase{"Embl", "ID   X; 14 BP.\nXX\nSQ   Sequence 14 BP;\n     acgtacgtac gtac        14\n//\n",
                 "acgtacgtacgtac"},
        ReadCase{"EmblEndingInASlashThatStartsALine", "ID   X; 4 BP.\nSQ   \n     acg    3\n/", "acg/"},
        ReadCase{"Fastq", "@r1 lane 3\nACGT\n+\nII#I\n", "ACGT"},
        ReadCase{"FastqQualitiesStartingWithAnAt", "@r\nACGT\n+r\n@@@@\n", "ACGT"},
        ReadCase{"FastqOnSeveralLines", "@r\nAC\nGT\n+\nII\nII\n\n", "ACGT"},
        ReadCase{"FastqWithoutBases", "@r\n\n+\n\n", ""}),
    CaseName);

// Files that must be refused. Here the Cells of a case hold the expected reason, and the message
// is compared word for word, line and column included.
class Refuses : public ::testing::TestWithParam<ReadCase> {};

// A refusal must leave no cells behind, not even those read before the fault. The second reading
// shows that lines and columns are counted over the file and not from the start of a piece.
TEST_P(Refuses, WithItsReason) {
  const ReadCase& c = GetParam();
  files::Loaded whole = files::ReadSequence(c.Bytes);
  EXPECT_FALSE(whole.Ok());
  EXPECT_EQ(whole.Error, c.Cells);
  EXPECT_EQ(whole.Cells, "");
  EXPECT_EQ(ReadBytewise(c.Bytes).Error, c.Cells);
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, Refuses,
    ::testing::Values(
        ReadCase{"Tab", "AC\tG", "line 1, column 3: a control character (byte 9)"},
        ReadCase{"NulInSelfForm", ">s\r\n    1 ACGT\r\n    5 A\0C"s,
                 "line 3, column 8: a control character (byte 0)"},
        ReadCase{"EscInFasta", ">x\nAC\x1b", "line 2, column 3: a control character (byte 27)"},
        ReadCase{"ControlInTheHeader", ">x\x07y\nAC", "line 1, column 3: a control character (byte 7)"},
        ReadCase{"ControlInALabel", ">s\r\n    1 ACGT\r\n  \x01", "line 3, column 3: a control character (byte 1)"},
        ReadCase{"CtrlZBeforeTheEnd", "AC\x1aG", "line 1, column 3: a Ctrl-Z before the end of the file"},
        ReadCase{"CtrlZThenALineEnd", "ACGT\x1a\r\n", "line 1, column 5: a Ctrl-Z before the end of the file"},
        ReadCase{"TwoCtrlZ", "AC\x1a\x1a", "line 1, column 3: a Ctrl-Z before the end of the file"},
        ReadCase{"LabelJumps", ">s\r\n    1 ACGT\r\n    9 AC ",
                 "line 3: the line label \"    9 \" does not count up (it should be \"    5 \")"},
        ReadCase{"LabelRepeats", ">s\r\n    1 ACGT\r\n    5 ACGT\r\n    5 AC ",
                 "line 4: the line label \"    5 \" does not count up (it should be \"    9 \")"},
        ReadCase{"LabelWithoutItsBlank", ">s\r\n    1 ACGT\r\n    5AC ",
                 "line 3: the line label \"    5A\" does not count up (it should be \"    5 \")"},
        ReadCase{"LabelCutShortAtTheEnd", ">s\r\n    1 ACGT\r\n   5",
                 "line 3: the line label \"   5\" does not count up (it should be \"    5 \")"},
        ReadCase{"LabelCutShortByALineEnd", ">s\r\n    1 ACGT\r\n  5\r\n    5 AC ",
                 "line 3: the line label \"  5\" does not count up (it should be \"    5 \")"},
        ReadCase{"EmptyLineBetweenLines", ">s\r\n    1 ACGT\r\n\r\n    5 AC ",
                 "line 3: the line label \"\" does not count up (it should be \"    5 \")"},
        ReadCase{"SecondFastaRecord", ">a\nAC\n>b\nGT\n", "line 3: a second \">\" record; a file holds one sequence"},
        ReadCase{"SecondRecordRightAfterTheHeader", ">a\n>b\nGT",
                 "line 2: a second \">\" record; a file holds one sequence"},
        ReadCase{"SecondRecordInSelfForm", ">a\r\n    1 ACGT\r\n>b\r\n",
                 "line 3: a second \">\" record; a file holds one sequence"},
        ReadCase{"OneCellTooMany", std::string(10001, 'A'), "more than 10000 cells"},
        ReadCase{"OneCellTooManyAndThePosition", std::string(10001, 'A') + " ",
                 "more than 10000 cells"},
        ReadCase{"FarTooManyInFasta", ">big\n" + Repeat(std::string(60, 'G') + "\n", 20000),
                 "more than 10000 cells"},
        ReadCase{"TooManyInGenBank", "LOCUS  X 1 bp\nORIGIN\n" + Repeat("        1 " + Repeat("acgtacgtac ", 6) + "\n", 170),
                 "more than 10000 cells"},
        ReadCase{"GenBankWithoutOrigin", "LOCUS  X 3 bp\nCONTIG  join(A:1..3)\n//\n",
                 "line 3: GenBank without its ORIGIN line"},
        ReadCase{"GenBankCutBeforeOrigin", "LOCUS  X 3 bp\nFEATURES", "line 2: GenBank without its ORIGIN line"},
        ReadCase{"SecondGenBankRecord", "LOCUS  A 1 bp\nORIGIN\n        1 a\n//\nLOCUS  B 1 bp\n",
                 "line 5: a second record; a file holds one sequence"},
        ReadCase{"EmblWithoutSq", "ID   X; 3 BP.\nXX\n//\n", "line 3: EMBL without its SQ line"},
        ReadCase{"FastqWithoutPlus", "@r\nACGT\n", "line 3: FASTQ without its \"+\" line"},
        ReadCase{"FastqWithTooFewQualities", "@r\nACGT\n+\nIII\n", "line 5: 3 qualities for 4 bases"},
        ReadCase{"FastqWithTooManyQualities", "@r\nACGT\n+\nIIIII\n", "line 4: 5 qualities for 4 bases"},
        ReadCase{"SecondFastqRecord", "@a\nAC\n+\nII\n@b\nGT\n+\nII\n",
                 "line 5: a second record; a file holds one sequence"},
        ReadCase{"AHeaderLongerThanTheEditorKeeps", ">" + std::string(1 << 20, 'h') + "\nACGT\n",
                 "line 1: more than 1 MiB besides the bases; the editor keeps at most that"},
        ReadCase{"ControlAfterAByteOrderMark", "\xEF\xBB\xBF\x01", "line 1, column 1: a control character (byte 1)"}),
    CaseName);

// What the save command writes reads back as the cells that were typed, at
// every width and length, blanks inside included.
TEST(ReadsBack, EverySavedFormAtEveryWidth) {
  for (int w : {1, 2, 4, 7, 59, 60}) {
    const auto width = static_cast<std::int16_t>(w);
    // Lengths on both sides of a line's end, then the last two the editor can hold. At width 4,
    // four cells fill the line and push the position's blank to a line of its own, while five
    // leave one cell beside it. The cast is needed because the braced list must have a single
    // type, and width - 1 is already an int.
    for (int length : {0, 1, width - 1, static_cast<int>(width), width + 1, 3 * width, 9999, 10000}) {
      if (length < 0) continue;
      files::SeqCells cells;
      cells.fill(' ');
      std::string typed;
      for (int i = 0; i < length; ++i) {
        char c = "ACGTacgt N*"[(i * 7 + i / 3) % 11];
        if (i == length - 1 && c == ' ') c = 'A';  // a typed sequence ends in a base
        cells[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(c);
        typed += c;
      }
      // Positions count from 1 and the end is the one after the last cell: 1 when nothing is
      // typed, 10001 when the sequence is full.
      const std::int32_t endPos = length + 1;
      SCOPED_TRACE("width " + std::to_string(width) + ", " + std::to_string(length) + " cells");
      for (const std::string& bytes : {files::SelfForm(cells, endPos, width, "name.seq"),
                                       files::PureForm(cells, endPos, width)}) {
        files::Loaded loaded = files::ReadSequence(bytes);
        ASSERT_EQ(loaded.Error, "");
        EXPECT_EQ(loaded.Cells, typed);
      }
    }
  }
}

// The accepted side of the limit that OneCellTooMany tests from the other side. The second file
// has 10001 bytes, but its last one is the blank of the position and does not count as a cell.
TEST(ReadsBack, ExactlyTheCapacity) {
  EXPECT_EQ(files::ReadSequence(std::string(10000, 'C')).Cells.size(), 10000u);
  EXPECT_EQ(files::ReadSequence(std::string(10000, 'C') + " ").Cells.size(), 10000u);
  EXPECT_EQ(files::ReadSequence(">x\n" + std::string(10000, 'C') + "\n").Cells.size(), 10000u);
}

TEST(ReadsBack, PiecesOfAnySize) {
  files::SeqCells cells;
  // The product is taken before the remainder, so this runs A, C, G, T over and over and fills the
  // array to its end; no blanks need to be set first.
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<std::uint8_t>("ACGT"[i * 5 % 4]);
  const std::string bytes = files::SelfForm(cells, 10001, 60, "full.seq");
  // A full line takes 68 bytes: 6 of label, 60 cells, CR and LF. The header with its line end
  // takes 11, so each later line starts at an odd offset, and pieces of two bytes put the CR at
  // the end of one piece and the LF at the start of the next.
  for (std::size_t piece : {2u, 7u, 6u, 64u, 4096u}) {
    files::SequenceReader reader;
    // substr shortens the last piece to what is left, so the size need not divide the file.
    for (std::size_t at = 0; at < bytes.size(); at += piece) reader.Feed(std::string_view(bytes).substr(at, piece));
    files::Loaded loaded = reader.Finish();
    ASSERT_EQ(loaded.Error, "") << "pieces of " << piece;
    EXPECT_EQ(loaded.Cells, std::string(cells.begin(), cells.end())) << "pieces of " << piece;
  }
}

// Separate from ReadCase because these cases check which form was recognised rather than which
// cells came out.
struct FormCase {
  const char* Name;
  std::string Bytes;
  files::Form Kind;
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.Name; }

class ReadsTheForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(ReadsTheForm, ItsFileWasIn) {
  EXPECT_EQ(files::ReadSequence(GetParam().Bytes).Form.Kind, GetParam().Kind);
}

// The closing blank tells the near pairs apart. ">ACG\r\nT " is a line of four, then a shorter one
// ending in the position, so it is PureForm and its ">" is a cell. ">x\r\nAC" has no such blank,
// so its first line is a header and the form is Fasta. "ACGT\n" lacks the blank too and is plain
// Text.
INSTANTIATE_TEST_SUITE_P(
    Forms, ReadsTheForm,
    ::testing::Values(FormCase{"SelfForm", ">s\r\n    1 AC ", files::Form::SelfForm},
                      FormCase{"PureForm", "ACGT\r\nAC ", files::Form::PureForm},
                      FormCase{"PlainText", "ACGT\n", files::Form::Text},
                      FormCase{"PureFormStartingWithAGreaterThan", ">ACG\r\nT ", files::Form::PureForm},
                      FormCase{"Fasta", ">x\nACGT\n", files::Form::Fasta},
                      FormCase{"FastaWithCrLfLikeAPureFormButNoPosition", ">x\r\nAC", files::Form::Fasta},
                      FormCase{"GenBank", "LOCUS  X 1 bp\nORIGIN\n        1 a\n//\n", files::Form::GenBank},
                      FormCase{"Embl", "ID   X; 1 BP.\nSQ   \n     a    1\n//\n", files::Form::Embl},
                      FormCase{"Fastq", "@r\nA\n+\nI\n", files::Form::Fastq}),
    [](const ::testing::TestParamInfo<FormCase>& param) { return std::string(param.param.Name); });

// A plain TEST may share this name with the fixture above, because gtest registers the
// parameterised suite as Forms/ReadsTheForm, a different suite.
TEST(ReadsTheForm, FastaKeepsItsHeaderWidthAndLineEnds) {
  struct Layout {
    std::string Bytes;
    std::int32_t Width;
    std::string LineEnd;
  };
  // A number is kept as the width when the lines agree on it and only the last is shorter: 4, 4, 2
  // gives 4. A line longer than the first (2, 4) or a short one before the end (4, 2, 2) gives
  // WindowWidth, as does a header alone, and a single line gives OneLine. Numbers and blanks are
  // left out of the count, so "  1 ACGT" is 4 wide. With mixed line ends the header's is the one
  // kept.
  for (const Layout& c : {Layout{">h d\nACGT\nACGT\nAC\n", 4, "\n"}, Layout{">h d\r\nACG\r\nACG\r\n", 3, "\r\n"},
                          Layout{">h d\nACGTACGT\n", files::ReadForm::OneLine, "\n"},
                          Layout{">h d\nAC\nACGT\n", files::ReadForm::WindowWidth, "\n"},
                          Layout{">h d\nACGT\nAC\nAC\n", files::ReadForm::WindowWidth, "\n"},
                          Layout{">h d\r\nACGT\nAC\n", 4, "\r\n"},
                          Layout{">h d\n  1 ACGT\n  5 ACGT\n\n", 4, "\n"},
                          Layout{">h d", files::ReadForm::WindowWidth, "\n"}}) {
    const files::Loaded loaded = files::ReadSequence(c.Bytes);
    ASSERT_EQ(loaded.Error, "") << c.Bytes;
    // The header is kept with its ">" and without its line end, whatever follows it.
    EXPECT_EQ(loaded.Form.Before, ">h d") << c.Bytes;
    EXPECT_EQ(loaded.Form.Width, c.Width) << c.Bytes;
    EXPECT_EQ(loaded.Form.LineEnd, c.LineEnd) << c.Bytes;
  }
}

// Every file the editor writes, in either form, at any width, whatever its
// cells (marks of other forms, digits, blanks and all), opens to exactly its
// cells in its own form and is written back byte for byte.
TEST(ReadsBack, AnySequenceInEitherFormAtAnyWidth) {
  // Characters that other forms use as marks, so that random cells can resemble them. No control
  // bytes may be added, since the reader refuses those.
  static constexpr std::string_view Kinds = "ACGTacgtN>@+ 0123456789LOCUSID/\x82\xdb\x7f";
  // Openings that random cells would seldom spell, each of which could make a file of the editor's
  // own look like another form or like a label.
  static constexpr std::array<std::string_view, 7> Starts = {"", ">", "@", "LOCUS ", "ID   ", ">x", "    1 "};
  // The fixed seed gives the same files on each run, so a failure can be repeated. The remainder
  // is used rather than a standard distribution, whose results may differ between libraries.
  // Adding or moving a call to below changes the files that follow.
  std::mt19937 random(19);
  // Gives 0 to n - 1; n must not be 0. The generator is captured by reference so that its state
  // moves on between calls.
  auto below = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  for (int run = 0; run < 4000; ++run) {
    const auto width = static_cast<std::int16_t>(1 + below(60));
    // Runs 0, 100, 200 and so on take 10000, 9999 or 9998 cells, at the edge of the capacity. Of
    // the others, each third run has up to 399 cells and the rest up to 39, which keeps 4000 runs
    // quick and short sequences frequent.
    const std::size_t length = run % 100 == 0 ? 10000 - below(3) : below(run % 3 == 0 ? 400 : 40);
    std::string typed(Starts[below(Starts.size())]);
    while (typed.size() < length) typed += Kinds[below(Kinds.size())];
    // Cuts a start that is longer than the length drawn: "LOCUS " with a length of 3 becomes
    // "LOC", and a length of 0 leaves nothing.
    typed.resize(length);
    files::SeqCells cells;
    cells.fill(' ');
    std::copy(typed.begin(), typed.end(), cells.begin());
    const auto endPos = static_cast<std::int32_t>(length + 1);
    for (files::Form kind : {files::Form::SelfForm, files::Form::PureForm}) {
      files::ReadForm form;
      form.Kind = kind;
      const std::string bytes = files::WriteInForm(form, cells, endPos, width, "seq.txt").Bytes;
      const files::Loaded loaded = files::ReadSequence(bytes);
      // The file goes into the message through Printable, as it may hold bytes that a terminal
      // would not show.
      SCOPED_TRACE(std::string(files::FormName(kind)) + " width " + std::to_string(width) + ": " + Printable(bytes));
      ASSERT_EQ(loaded.Error, "");
      ASSERT_EQ(loaded.Cells, typed);
      ASSERT_EQ(loaded.Form.Kind, kind);
      // Written with the form the reader returned, not the one made above, so whatever the reader
      // noted about the file must be enough to give the same bytes again.
      ASSERT_EQ(files::WriteInForm(loaded.Form, cells, endPos, width, "seq.txt").Bytes, bytes);
    }
  }
}

// Reading stops at the first cell past what the editor holds, however much
// more the file would give.
TEST(ReadsBack, StopsAtTheFirstCellTooMany) {
  for (const std::string& start : {std::string(), std::string(">x\n"), std::string("LOCUS  X 1 bp\nORIGIN\n")}) {
    files::SequenceReader reader;
    std::size_t fed = 0;
    const std::string piece = start.empty() ? "ACGT" : "acgt\n";
    if (!start.empty()) reader.Feed(start);
    while (fed < 1000000 && reader.Feed(piece)) fed += piece.size();
    EXPECT_LT(fed, 20000u) << start;
    EXPECT_EQ(reader.Finish().Error, "more than 10000 cells") << start;
  }
  // The blank past the last cell may still be the position: one more is needed to know.
  files::SequenceReader reader;
  EXPECT_TRUE(reader.Feed(std::string(10000, 'A') + " "));
  // The A shows that the blank was a cell after all, number 10001.
  EXPECT_FALSE(reader.Feed("A"));
}

// Files by name, in a folder of the test's own.
class Load : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so this must be a writable array and not a pointer to a
    // literal. The new name keeps tests that run at the same time out of each other's files.
    char pattern[] = "/tmp/nucleopad-open-XXXXXX";
    dir_ = ::mkdtemp(pattern);
  }
  // Runs after a failed ASSERT as well. Deleting entries needs write and search rights on the
  // folder, so the owner gets them back first, and the error_code overloads keep a failed clean-up
  // from throwing.
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before a test loads it.
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  fs::path dir_;
};

// A missing folder counts the same as a missing file: both paths do not exist, and neither is an
// error.
TEST_F(Load, AFileThatDoesNotExistIsANewEmptySequence) {
  for (const std::string& name : {Path("new.seq"), Path("no folder/new.seq")}) {
    files::Loaded loaded = files::LoadSequence(name);
    EXPECT_TRUE(loaded.Ok()) << name;
    EXPECT_EQ(loaded.Cells, "") << name;
  }
  EXPECT_FALSE(fs::exists(Path("new.seq")));  // nothing is written
}

TEST_F(Load, ReadsAFileLargerThanOnePiece) {
  std::string bytes = ">big\n";
  for (int i = 0; i < 1600; ++i) bytes += "AC GT 12 " + std::string(50, 'T') + "\n";  // 96 KB
  Write("big.fa", bytes);
  EXPECT_EQ(files::LoadSequence(Path("big.fa")).Error, "more than 10000 cells");
  // Each line is 57 bytes with four cells, so some 142 KB hold exactly 10000 cells: the limit
  // applies to cells, not to the size of the file.
  std::string fits = ">fits\n" + Repeat("ACGT 1234567890 " + std::string(40, ' ') + "\n", 2500);
  Write("fits.fa", fits);
  files::Loaded loaded = files::LoadSequence(Path("fits.fa"));
  EXPECT_EQ(loaded.Error, "");
  EXPECT_EQ(loaded.Cells, Repeat("ACGT", 2500));
}

// Failures other than a missing file must not pass for a new sequence: a folder given as the file,
// and a path that goes through a plain file.
TEST_F(Load, AFileThatCannotBeReadGivesTheSystemsReason) {
  fs::create_directory(dir_ / "folder");
  Write("plain", "ACGT");
  EXPECT_EQ(files::LoadSequence(Path("folder")).Error, "Is a directory");
  EXPECT_EQ(files::LoadSequence(Path("plain/seq.txt")).Error, "Not a directory");
}

// Root reads every file; the check runs as an unprivileged user where it can.
TEST_F(Load, AFileWithoutReadPermission) {
  Write("secret.seq", "ACGT");
  fs::permissions(dir_ / "secret.seq", fs::perms::none);
  // mkdtemp makes a folder that only its owner may enter. Without search rights for others, the
  // unprivileged child would be denied at the folder, and the expected message would appear
  // without the file's own rights being tried.
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  // A child does the reading because root cannot take its rights back once they are dropped, and
  // the parent still needs its own to clean up. The pipe is made before the fork so that both hold
  // it.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    // The group goes first, since after setuid the process may no longer change it. A user other
    // than root is unprivileged already and skips both. _exit ends the child at once, so it
    // neither runs TearDown on the parent's folder nor flushes output buffers copied from the
    // parent.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    std::string error = files::LoadSequence(Path("secret.seq")).Error;
    ssize_t written = ::write(pipeFds[1], error.data(), error.size());
    ::_exit(written == static_cast<ssize_t>(error.size()) ? 0 : 4);
  }
  ::close(pipeFds[1]);
  std::string error;
  char buffer[256];
  // read returns 0 once no write end is open. That is why the parent closes its own copy
  // beforehand; otherwise this loop would wait forever.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) error.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // An exit status has a meaning only if the child ended by itself, so this is checked first. The
  // child gives 0 when the message was sent, 3 when it could not drop its rights and 4 when the
  // write fell short.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the check could not run unprivileged";
  EXPECT_EQ(error, "Permission denied");
}

}  // namespace
