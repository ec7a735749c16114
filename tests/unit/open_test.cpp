// Reading a saved sequence back: every form the editor writes and the forms
// others write, the bad files refused with their one-line reasons, and the
// same cells however the bytes arrive.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "commands/files/forms.h"
#include "commands/files/open.h"
#include "editor/editor.h"

namespace {

namespace fs = std::filesystem;

// Name becomes part of the test's name, so it holds letters and digits only and is used once in a
// suite.
struct ReadCase {
  const char* Name;
  std::string Bytes;
  std::string Cells;  // the cells, or the reason the file is refused
};

// GoogleTest finds this function by its name and shows a failing case by Name instead of by its
// raw contents.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.Name; }

std::string CaseName(const ::testing::TestParamInfo<ReadCase>& info) { return info.param.Name; }

// The bytes fed one at a time.
files::Loaded ReadBytewise(std::string_view bytes) {
  files::SequenceReader reader;
  // With single bytes no label or CR LF pair arrives whole, so the reader has to carry its state
  // from one Feed to the next.
  for (char b : bytes) reader.Feed(std::string_view(&b, 1));
  return reader.Finish();
}

std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

using namespace std::string_literals;

class Reads : public ::testing::TestWithParam<ReadCase> {};

// Each file is read whole and then byte by byte. Both must give the same cells, so a result that
// depends on where a piece ends shows up here.
TEST_P(Reads, TheCellsOfTheFile) {
  const ReadCase& c = GetParam();
  files::Loaded whole = files::ReadSequence(c.Bytes);
  EXPECT_EQ(whole.Error, "");
  EXPECT_EQ(whole.Cells, c.Cells);
  files::Loaded bytewise = ReadBytewise(c.Bytes);
  EXPECT_EQ(bytewise.Error, "");
  EXPECT_EQ(bytewise.Cells, c.Cells);
}

// In the self form a ">" line comes first, and each line then starts with the number of its first
// cell, right-aligned in five columns, and a blank: at width 4 the labels are 1, 5, 9. The pure
// form has the cells alone. In both, one blank at the very end is the typing position and not a
// cell, so "ACG  " gives "ACG ". Without labels after the ">" line the file is read as FASTA,
// where blanks and digits are dropped, while in the self form "1 2" stays as three cells.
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
        ReadCase{"EmptyFile", "", ""}),
    CaseName);

class Refuses : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Refuses, WithItsReason) {
  const ReadCase& c = GetParam();
  files::Loaded whole = files::ReadSequence(c.Bytes);
  EXPECT_FALSE(whole.Ok());
  EXPECT_EQ(whole.Error, c.Cells);
  // Cells read before the bad place are not handed out with the error.
  EXPECT_EQ(whole.Cells, "");
  // The reason has to match to the letter, so lines and columns are counted over the whole file
  // and not within a piece.
  EXPECT_EQ(ReadBytewise(c.Bytes).Error, c.Cells);
}

// Lines and columns count from 1, and a label takes up columns too: in "    5 A" and a NUL, the
// label fills columns 1 to 6, the A is column 7 and the NUL column 8. That case is a std::string
// literal because a plain one would end at the NUL. An expected label is the last one plus the
// cells of its line, so after 1 and 5 at width 4 comes 9. Errors about labels and records name the
// line alone, and the one about capacity no place at all.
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
                 "more than 10000 cells"}),
    CaseName);

// What the save command writes reads back as the cells that were typed, at
// every width and length, blanks inside included.
TEST(ReadsBack, EverySavedFormAtEveryWidth) {
  for (int w : {1, 2, 4, 7, 59, 60}) {
    const auto width = static_cast<std::int16_t>(w);
    // The lengths lie around the end of a line and at the capacity: for width 60 they are 0, 1,
    // 59, 60, 61, 180, 9999 and 10000.
    for (int length : {0, 1, width - 1, static_cast<int>(width), width + 1, 3 * width, 9999, 10000}) {
      if (length < 0) continue;
      files::SeqCells cells;
      // The cells after the typed ones must be blank, since the forms also write the one at the
      // typing position.
      cells.fill(' ');
      std::string typed;
      for (int i = 0; i < length; ++i) {
        char c = "ACGTacgt N*"[(i * 7 + i / 3) % 11];
        if (i == length - 1 && c == ' ') c = 'A';  // a typed sequence ends in a base
        cells[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(c);
        typed += c;
      }
      // The position after the last cell, counted from 1: it is 1 for an empty sequence and 10001
      // for a full one.
      const std::int32_t endPos = length + 1;
      // Names the width and length in the message of a failure inside the loops.
      SCOPED_TRACE("width " + std::to_string(width) + ", " + std::to_string(length) + " cells");
      for (const std::string& bytes : {files::SelfForm(cells, endPos, width, "name.seq"),
                                       files::PureForm(cells, endPos, width)}) {
        files::Loaded loaded = files::ReadSequence(bytes);
        // Stops at the first refusal, as comparing the cells would then say nothing more.
        ASSERT_EQ(loaded.Error, "");
        EXPECT_EQ(loaded.Cells, typed);
      }
    }
  }
}

// A blank after 10000 cells is the typing position and still fits, while a further base in its
// place is refused. The reader can tell the two apart only by what follows the blank.
TEST(ReadsBack, ExactlyTheCapacity) {
  EXPECT_EQ(files::ReadSequence(std::string(10000, 'C')).Cells.size(), 10000u);
  EXPECT_EQ(files::ReadSequence(std::string(10000, 'C') + " ").Cells.size(), 10000u);
  EXPECT_EQ(files::ReadSequence(">x\n" + std::string(10000, 'C') + "\n").Cells.size(), 10000u);
}

TEST(ReadsBack, PiecesOfAnySize) {
  files::SeqCells cells;
  // The index i * 5 % 4 equals i % 4, so the cells run ACGTACGT to the last one.
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<std::uint8_t>("ACGT"[i * 5 % 4]);
  const std::string bytes = files::SelfForm(cells, 10001, 60, "full.seq");
  // At width 60 a full line is 6 bytes of label, 60 cells and 2 of line end, 68 in all. Pieces of
  // 7 or 64 bytes therefore cut from line to line at different places, in labels as well as in
  // cells.
  for (std::size_t piece : {2u, 7u, 6u, 64u, 4096u}) {
    files::SequenceReader reader;
    // The last piece may be shorter, as substr stops at the end of the text.
    for (std::size_t at = 0; at < bytes.size(); at += piece) reader.Feed(std::string_view(bytes).substr(at, piece));
    files::Loaded loaded = reader.Finish();
    ASSERT_EQ(loaded.Error, "") << "pieces of " << piece;
    EXPECT_EQ(loaded.Cells, std::string(cells.begin(), cells.end())) << "pieces of " << piece;
  }
}

// Files by name, in a folder of the test's own.
class Load : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/nucleopad-open-XXXXXX";
    dir_ = ::mkdtemp(pattern);
  }
  void TearDown() override {
    std::error_code ec;
    // A test may have changed the folder's permissions, and removing its files needs write and
    // search permission on it. Both calls take an error code, so a failed clean-up does not throw.
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& bytes) const {
    // The stream is a temporary and closes at the end of the statement, so the bytes are in the
    // file before a test loads it.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  fs::path dir_;
};

TEST_F(Load, AFileThatDoesNotExistIsANewEmptySequence) {
  // A missing folder on the way counts as a missing file too.
  for (const std::string& name : {Path("new.seq"), Path("no folder/new.seq")}) {
    files::Loaded loaded = files::LoadSequence(name);
    EXPECT_TRUE(loaded.Ok()) << name;
    EXPECT_EQ(loaded.Cells, "") << name;
  }
  EXPECT_FALSE(fs::exists(Path("new.seq")));  // nothing is written
}

TEST_F(Load, ReadsAFileLargerThanOnePiece) {
  std::string bytes = ">big\n";
  // Each line is 60 bytes and gives 54 cells, the blanks and digits being dropped, so 1600 lines
  // hold 86400 cells.
  for (int i = 0; i < 1600; ++i) bytes += "AC GT 12 " + std::string(50, 'T') + "\n";  // 96 KB
  Write("big.fa", bytes);
  EXPECT_EQ(files::LoadSequence(Path("big.fa")).Error, "more than 10000 cells");
  // Each line is 57 bytes but only four cells, so 2500 lines make over 140 KB and exactly 10000
  // cells: the limit is on cells, not on bytes.
  std::string fits = ">fits\n" + Repeat("ACGT 1234567890 " + std::string(40, ' ') + "\n", 2500);
  Write("fits.fa", fits);
  files::Loaded loaded = files::LoadSequence(Path("fits.fa"));
  EXPECT_EQ(loaded.Error, "");
  EXPECT_EQ(loaded.Cells, Repeat("ACGT", 2500));
}

TEST_F(Load, AFileThatCannotBeReadGivesTheSystemsReason) {
  fs::create_directory(dir_ / "folder");
  Write("plain", "ACGT");
  EXPECT_EQ(files::LoadSequence(Path("folder")).Error, "Is a directory");
  // Here a plain file stands where a folder should be, which is an error, unlike the missing
  // folder that gives a new sequence.
  EXPECT_EQ(files::LoadSequence(Path("plain/seq.txt")).Error, "Not a directory");
}

// Root reads every file; the check runs as an unprivileged user where it can.
TEST_F(Load, AFileWithoutReadPermission) {
  Write("secret.seq", "ACGT");
  fs::permissions(dir_ / "secret.seq", fs::perms::none);
  // mkdtemp makes a folder only its owner can enter. Others may now pass through it, so that the
  // refusal comes from the file and not from the folder, which would give the same message.
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  // The child has its own copy of the memory, so its message comes back through a pipe.
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, so it runs neither TearDown nor the rest of the tests. Code 3
  // says that the user could not be changed, 4 that the message was not written whole.
  if (child == 0) {
    ::close(pipeFds[0]);
    // The group goes first: once the user is no longer root, setgid would be refused.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    std::string error = files::LoadSequence(Path("secret.seq")).Error;
    ssize_t written = ::write(pipeFds[1], error.data(), error.size());
    ::_exit(written == static_cast<ssize_t>(error.size()) ? 0 : 4);
  }
  ::close(pipeFds[1]);
  std::string error;
  char buffer[256];
  // The read gives 0 only when no write end is open, which is why the parent has closed its own.
  // Reading to the end before waiting also means the child is never left blocked on a full pipe.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) error.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // Looked at before the text, so that a child that could not change its user is not taken for a
  // wrong message.
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the check could not run unprivileged";
  EXPECT_EQ(error, "Permission denied");
}

}  // namespace
