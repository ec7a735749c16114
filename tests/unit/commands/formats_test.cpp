// Writing a sequence back in the form its file was read in: files made by
// other tools come back byte for byte when nothing changed, and with new
// bases in their own layout; a form that cannot hold a cell refuses, with
// its reason; the form dialog ends the form a file was read in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "commands/files/formats.h"
#include "commands/files/reader.h"
#include "editor/editor.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;

std::string Fixture(const std::string& name) {
  std::ifstream in(harness::SourceDir() / "tests/fixtures/formats" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

files::SeqCells CellsOf(std::string_view bases) {
  files::SeqCells cells;
  cells.fill(' ');
  std::copy(bases.begin(), bases.end(), cells.begin());
  return cells;
}

// Written as the save writes: the cells, then the blank at the position.
files::Written Write(const files::ReadForm& form, std::string_view bases, std::int16_t lineWidth = 4) {
  return files::WriteInForm(form, CellsOf(bases), static_cast<std::int32_t>(bases.size() + 1), lineWidth, "x.seq");
}

const std::string Bases150 =
    "gatcctccatatacaacggtatctccacctcaggtttagatctcaacaacggaaccattg"
    "ccgacatgagacagttaggtatcgtcgagagttacaagctaaaacgagcagtagtcagct"
    "ctgcatctgaagccgctgaagttctactaa";

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

struct FixtureCase {
  const char* File;
  files::Form Kind;
  std::string Cells;
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.File; }

class OtherToolsFiles : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(OtherToolsFiles, ComeBackByteForByteAndTakeNewBases) {
  const FixtureCase& c = GetParam();
  const std::string bytes = Fixture(c.File);
  ASSERT_FALSE(bytes.empty());
  const files::Loaded loaded = files::ReadSequence(bytes);
  ASSERT_EQ(loaded.Error, "");
  EXPECT_EQ(loaded.Form.Kind, c.Kind);
  EXPECT_EQ(loaded.Cells, c.Cells);
  EXPECT_EQ(Write(loaded.Form, loaded.Cells).Bytes, bytes);

  // Bases added: read back as they were written, in the same form, and
  // written back the same again.
  const std::string more = loaded.Cells + "acgtacgtacgtacgtacgtacgtacgtacgtacgt";
  const files::Written written = Write(loaded.Form, more);
  if (c.Kind == files::Form::Fastq) {
    EXPECT_EQ(written.Error, "FASTQ: bases changed; Alt-F: another form");
    return;
  }
  ASSERT_EQ(written.Error, "");
  const files::Loaded again = files::ReadSequence(written.Bytes);
  ASSERT_EQ(again.Error, "");
  EXPECT_EQ(again.Cells, more);
  EXPECT_EQ(again.Form.Kind, c.Kind);
  EXPECT_EQ(Write(again.Form, more).Bytes, written.Bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, OtherToolsFiles,
    ::testing::Values(FixtureCase{"biopython.gb", files::Form::GenBank, Bases150},
                      FixtureCase{"seqret.gb", files::Form::GenBank, Bases150},
                      FixtureCase{"biopython.embl", files::Form::Embl, Bases150},
                      FixtureCase{"seqret.embl", files::Form::Embl, Bases150},
                      FixtureCase{"biopython.fasta", files::Form::Fasta, Upper(Bases150)},
                      FixtureCase{"seqret.fasta", files::Form::Fasta, Bases150},
                      FixtureCase{"biopython.fastq", files::Form::Fastq, Upper(Bases150.substr(0, 40))},
                      FixtureCase{"seqret.fastq", files::Form::Fastq, Upper(Bases150.substr(0, 40))}),
    [](const ::testing::TestParamInfo<FixtureCase>& param) { return harness::CaseName(param.param.File); });

// The lines a file holds besides its bases stay as they were; the lengths
// and counts that describe the bases are the new ones, in their columns.
TEST(OtherToolsFiles, GenBankAndEmblSayTheNewLength) {
  const files::Loaded genbank = files::ReadSequence(Fixture("biopython.gb"));
  const std::string gb = Write(genbank.Form, genbank.Cells + "a").Bytes;
  EXPECT_EQ(gb.substr(0, gb.find('\n')),
            "LOCUS       TESTSEQ                  151 bp    DNA     linear   UNK 01-JAN-1980");
  EXPECT_NE(gb.find("\n      121 ctgcatctga agccgctgaa gttctactaa a\n//\n"), std::string::npos);
  EXPECT_EQ(gb.substr(gb.find("\nDEFINITION"), gb.find("\nORIGIN") - gb.find("\nDEFINITION")),
            Fixture("biopython.gb").substr(gb.find("\nDEFINITION"), gb.find("\nORIGIN") - gb.find("\nDEFINITION")));

  const files::Loaded embl = files::ReadSequence(Fixture("biopython.embl"));
  const std::string em = Write(embl.Form, embl.Cells + std::string(30, 'C') + "N").Bytes;
  EXPECT_EQ(em.substr(0, em.find('\n')), "ID   AB000001; SV 1; linear; DNA; ; UNC; 181 BP.");
  EXPECT_NE(em.find("\nSQ   Sequence 181 BP; 46 A; 68 C; 31 G; 35 T; 1 other;\n"), std::string::npos);
  EXPECT_NE(em.find("\n     ctgcatctga agccgctgaa gttctactaa CCCCCCCCCC CCCCCCCCCC CCCCCCCCCC       180\n"
                    "     N" + std::string(71, ' ') + "181\n//\n"),
            std::string::npos);

  // A number too wide for the blanks before it pushes the line on.
  files::Loaded tight = files::ReadSequence("LOCUS       X 9 bp DNA\nORIGIN\n        1 acgtacgta\n//\n");
  EXPECT_EQ(Write(tight.Form, std::string(10, 'a')).Bytes.substr(0, 24), "LOCUS       X 10 bp DNA\n");

  // Only the first line's length: a length elsewhere in the header stays.
  files::Loaded noted =
      files::ReadSequence("LOCUS       X 3 bp DNA\nCOMMENT     a 12 bp insert\nORIGIN\n        1 acg\n//\n");
  EXPECT_EQ(Write(noted.Form, "acgt").Bytes,
            "LOCUS       X 4 bp DNA\nCOMMENT     a 12 bp insert\nORIGIN\n        1 acgt\n//\n");
}

TEST(OtherToolsFiles, FastaKeepsItsHeaderItsWidthAndItsLineEnds) {
  struct Case {
    std::string File;
    std::string Bases;
    std::string Written;
  };
  for (const Case& c : {
           Case{">ENA|X|X.3 a genome.\nACGT\nACGT\nAC\n", "ACGTACGTACGTA",
                ">ENA|X|X.3 a genome.\nACGT\nACGT\nACGT\nA\n"},
           Case{">h\r\nACG\r\nA\r\n", "ACGTA", ">h\r\nACG\r\nTA\r\n"},
           Case{">h\nACGTACGT\n", "ACGTACGTACGT", ">h\nACGTACGTACGT\n"},
           Case{">h\nAC\nACGT\n", "ACGTACGTA", ">h\nACG\nTAC\nGTA\n"},  // lines not alike: the window's width
           Case{">h\nAC\r\nAC\n", "ACGT", ">h\r\nAC\r\nGT\r\n"},         // line ends not alike: the editor's
           Case{">h", "ACGT", ">h\nACG\nT\n"},
           Case{">h\nACGT\n", "", ">h\n"},
       }) {
    const files::Loaded loaded = files::ReadSequence(c.File);
    ASSERT_EQ(loaded.Error, "") << c.File;
    const files::Written written = Write(loaded.Form, c.Bases, 3);
    EXPECT_EQ(written.Error, "") << c.File;
    EXPECT_EQ(written.Bytes, c.Written) << c.File;
  }
}

struct Refusal {
  const char* Name;
  std::string File;
  std::string Bases;
  std::string Reason;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.Name; }

class RefusesTheSave : public ::testing::TestWithParam<Refusal> {};

// Cells the form would drop or read otherwise are refused rather than lost.
TEST_P(RefusesTheSave, WithItsReason) {
  const Refusal& r = GetParam();
  const files::Loaded loaded = files::ReadSequence(r.File);
  ASSERT_EQ(loaded.Error, "");
  const files::Written written = Write(loaded.Form, r.Bases, 3);
  EXPECT_EQ(written.Error, r.Reason);
  EXPECT_EQ(written.Bytes, "");
  EXPECT_LE(r.Reason.size(), 48u);  // two rows of the Base window
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusesTheSave,
    ::testing::Values(
        Refusal{"FastaBlank", ">h\nACGT\n", "AC GT", "FASTA: a blank at 3; Alt-F: another form"},
        Refusal{"FastaDigit", ">h\nACGT\n", "ACGT7", "FASTA: a digit at 5; Alt-F: another form"},
        Refusal{"FastaGreaterThanStartingALine", ">h\nACG\nT\n", "ACG>T",
                "FASTA: a line starting >; Alt-F: another form"},
        Refusal{"FastaGreaterThanStartingItsOneLine", ">h\nACGTACGT\n", ">ACGT",
                "FASTA: a line starting >; Alt-F: another form"},
        Refusal{"GenBankBlank", "LOCUS  X 1 bp\nORIGIN\n        1 a\n//\n", "a c",
                "GenBank: a blank at 2; Alt-F: another form"},
        Refusal{"EmblDigit", "ID   X; 1 BP.\nSQ   \n     a    1\n//\n", "a1",
                "EMBL: a digit at 2; Alt-F: another form"},
        Refusal{"GenBankWithoutALength", "LOCUS  X\nORIGIN\n        1 a\n//\n", "ac",
                "GenBank: no length in LOCUS; Alt-F: another form"},
        Refusal{"GenBankWithALengthOnlyInAComment",
                "LOCUS  X\nCOMMENT     a 12 bp insert\nORIGIN\n        1 a\n//\n", "ac",
                "GenBank: no length in LOCUS; Alt-F: another form"},
        Refusal{"EmblWithoutALength", "ID   X;\nSQ   \n     a    1\n//\n", "ac",
                "EMBL: no length in ID line; Alt-F: another form"},
        Refusal{"FastqBaseReplaced", "@r\nACGT\n+\nIIII\n", "ACGA", "FASTQ: bases changed; Alt-F: another form"}),
    [](const ::testing::TestParamInfo<Refusal>& param) { return std::string(param.param.Name); });

// The save writes the form the file was read in, SelfForm and PureForm
// through FormText, which the form dialog shows; its answer ends the form
// of another tool, whose file is then saved in the form chosen.
TEST(SaveForm, TheFormReadUntilTheFormDialogChooses) {
  core::InitEditor();
  core::LineWidth = 4;
  std::copy_n("ACGT", 4, core::SeqBuffer.begin());
  core::EndPos = 5;
  files::SaveInForm(files::ReadSequence("ACGT\r\n ").Form);
  EXPECT_EQ(core::FormText, "2");
  EXPECT_EQ(files::SaveBytes("p.seq").Bytes, "ACGT\r\n ");
  files::SaveInForm(files::ReadSequence(">s\r\n    1 ACGT\r\n    5  ").Form);
  EXPECT_EQ(core::FormText, "1");
  EXPECT_EQ(files::SaveBytes("s.seq").Bytes, ">s.seq\r\n    1 ACGT\r\n    5  ");
  files::SaveInForm(files::ReadSequence(">a header\nAC\n").Form);
  EXPECT_EQ(files::SaveBytes("other.fa").Bytes, ">a header\nACGT\n");  // the header describes the sequence
  files::FormChosen();
  EXPECT_EQ(files::SaveBytes("s.seq").Bytes, ">s.seq\r\n    1 ACGT\r\n    5  ");
  core::FormText = "2";
  EXPECT_EQ(files::SaveBytes("p.seq").Bytes, "ACGT\r\n ");
}

}  // namespace
