// Every file the editor writes opens back as it was saved: the same form,
// the same cells, the same header and annotations, and written back the
// same; what another tool reads from it is what that tool read before.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "commands/files/formats.h"
#include "commands/files/reader.h"
#include "fuzz/reader_check.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;
using harness::ReadAll;

files::SeqCells CellsOf(std::string_view typed) {
  files::SeqCells cells;
  cells.fill(' ');
  std::copy(typed.begin(), typed.end(), cells.begin());
  return cells;
}

std::string Fixture(const std::string& name) { return ReadAll(harness::SourceDir() / "tests/fixtures/formats" / name); }

// The cells of a file opened, saved with these cells typed at the width.
struct Resave {
  const char* Name;
  std::string File;
  std::string Typed;  // the cells when saved
  std::string Saved;  // what the save writes, or the reason it refuses
  std::int16_t Width = 4;
};
void PrintTo(const Resave& c, std::ostream* os) { *os << c.Name; }

class Resaved : public ::testing::TestWithParam<Resave> {};

// Saved in the form it was read in, a file has the bytes given and opens
// back to the cells typed in that same form.
TEST_P(Resaved, OpensAsItWasSaved) {
  const Resave& c = GetParam();
  const files::Loaded loaded = files::ReadSequence(c.File);
  ASSERT_EQ(loaded.Error, "");
  const files::SeqCells cells = CellsOf(c.Typed);
  const auto endPos = static_cast<std::int32_t>(c.Typed.size() + 1);
  const files::Written written = files::WriteInForm(loaded.Form, cells, endPos, c.Width, "x.seq");
  EXPECT_EQ(written.Ok() ? written.Bytes : written.Error, c.Saved);
  EXPECT_EQ(fuzzcheck::CheckSaved(loaded.Form, cells, endPos, c.Width, "x.seq"), "");
}

const std::string Sq9 = "SQ   Sequence 9 BP; 3 A; 2 C; 2 G; 2 T; 0 other;\n     acgtacgta" + std::string(56, ' ') +
                        "         9\n//\n";
std::string EmblLine(const std::string& bases, int last) {
  std::string line = "    ";
  for (std::size_t at = 0; at < 60; at += 10) {
    std::string block = " " + (at < bases.size() ? bases.substr(at, 10) : "");
    block.resize(11, ' ');
    line += block;
  }
  const std::string number = std::to_string(last);
  return line + std::string(10 - number.size(), ' ') + number + "\n";
}

const std::string GenBank9 =
    "LOCUS       X                          9 bp    DNA     linear   UNK 01-JAN-1980\n"
    "BASE COUNT        3 a      2 c      2 g      2 t\nORIGIN\n        1 acgtacgta\n//\n";

INSTANTIATE_TEST_SUITE_P(
    Table, Resaved,
    ::testing::Values(
        // A length whose digits grow keeps the tag of its line.
        Resave{"EmblIdLengthOfNineGrows", "ID   9 BP.\nXX\n" + Sq9, "acgtacgtac",
               "ID   10 BP.\nXX\nSQ   Sequence 10 BP; 3 A; 3 C; 2 G; 2 T; 0 other;\n" + EmblLine("acgtacgtac", 10) +
                   "//\n"},
        Resave{"EmblIdLengthGrowsToFourDigits", "ID   999 BP.\nSQ   \n     a 1\n//\n", std::string(1000, 'a'),
               "ID   1000 BP.\nSQ   \n" + [] {
                 std::string lines;
                 for (int at = 0; at < 1000; at += 60)
                   lines += EmblLine(std::string(static_cast<std::size_t>(std::min(60, 1000 - at)), 'a'),
                                     std::min(at + 60, 1000));
                 return lines;
               }() + "//\n"},
        Resave{"GenBankBaseCountFollowsTheBases", GenBank9, "acgtacgtacN",
               "LOCUS       X                         11 bp    DNA     linear   UNK 01-JAN-1980\n"
               "BASE COUNT        3 a      3 c      2 g      2 t      1 others\nORIGIN\n"
               "        1 acgtacgtac N\n//\n"},
        // A byte-order mark read is written back.
        Resave{"ByteOrderMarkOfFasta", "\xEF\xBB\xBF>x\nACGT\n", "ACGTA", "\xEF\xBB\xBF>x\nACGTA\n"},
        Resave{"ByteOrderMarkOfSelfForm", "\xEF\xBB\xBF>s\r\n    1 ACGT\r\n    5 AC ", "ACGTACT",
               "\xEF\xBB\xBF>x.seq\r\n    1 ACGT\r\n    5 ACT \r\n    9 "},
        Resave{"ByteOrderMarkOfText", "\xEF\xBB\xBF" "ACGT\n", "ACGTA", "\xEF\xBB\xBF" "ACGTA\n"},
        // Plain text keeps its own line width and line ends where they were alike.
        Resave{"TextOfOneLine", std::string(10000, 'G') + "\n", std::string(10000, 'G'),
               std::string(10000, 'G') + "\n"},
        Resave{"TextOfLinesOfFive", "ACGTA\r\nCGTAC\r\nGT\r\n", "ACGTACGTACGTA", "ACGTA\r\nCGTAC\r\nGTA\r\n"},
        Resave{"TextWithoutALineEnd", "ACGT", "ACGTA", "ACGTA"},
        Resave{"TextWithCrLineEnds", "AC\rGT\r", "ACGTA", "AC\rGT\rA\r", 3},
        Resave{"TextOfLinesNotAlike", "ACGT\nA\nACG\n", "ACGTAC", "ACGT\nAC\n"},
        // A blank last cell stays a cell, not the position after the last.
        Resave{"TextEndingInABlank", "ACG T\n", "ACG T ", "ACG T  \n"},
        // Files that would open otherwise: a header ending in a blank alone
        // is not the editor's PureForm; a PureForm whose first cells are a
        // byte-order mark keeps them; one that reads as SelfForm is refused.
        Resave{"FastaWithoutBasesWhoseHeaderEndsInABlank", ">no bases here \r\n\r\n", "", ">no bases here \r\n\r\n"},
        Resave{"PureFormStartingWithTheBytesOfAByteOrderMark", "ACGT\r\nAC ", "\xEF\xBB\xBF" "ACGT",
               "\xEF\xBB\xBF" "A\r\nCGT \r\n"},
        // A GenBank or EMBL file cut before its "//" is written back whole.
        Resave{"GenBankWithoutItsEnd", "LOCUS  X 3 bp\nORIGIN\n        1 acg\n", "acgt",
               "LOCUS  X 4 bp\nORIGIN\n        1 acgt\n//\n"},
        Resave{"EmblWithoutItsEndEndingInASlash", "ID   X; 4 BP.\r\nSQ   \r\n     acg 3\r\n/", "acg/",
               "ID   X; 4 BP.\r\nSQ   \r\n     acg/" + std::string(70, ' ') + "4\r\n//\r\n"},
        Resave{"PureFormThatReadsAsSelfForm", "ACGT\r\nAC ", ">234567890    1 ACGT    5 ",
               "PureForm: would misread; Alt-F: another form", 10}),
    [](const ::testing::TestParamInfo<Resave>& param) { return std::string(param.param.Name); });

// The forms files come in, each with what its file keeps besides the cells.
std::vector<std::string> FormFiles() {
  std::vector<std::string> files = {
      ">s\r\n    1 AC ", "ACGT\r\nAC ", ">x\nACGT\nAC\n", ">x y\r\nACG\r\nACG\r\n", ">x\rACGTACGT\r", ">x\nAC\nACGT\n",
      ">x", ">x \r\n", "\xEF\xBB\xBF>x\nACGT\n", "ACGT\n", "ACGTACGT\nAC\n", "ACGT", "AC\r\nGT\n", "", "\xEF\xBB\xBF",
      "\xEF\xBB\xBF" "ACGT\r\nACGT\r\nAC ", "LOCUS  X 3 bp\r\nORIGIN\r\n        1 acg\r\n//\r\n",
      "ID   9 BP.\nSQ   Sequence 9 BP;\n     acgtacgta 9\n//\n\n", GenBank9, "@r\nACGT\n+\nIIII\n"};
  for (const char* name : {"biopython.gb", "seqret.gb", "biopython.embl", "seqret.embl", "biopython.fasta",
                           "seqret.fasta", "biopython.fastq"})
    files.push_back(Fixture(name));
  return files;
}

// Any cells in any form at any width: saved, they open back as they were,
// or the form refuses them with its reason. Cells no form drops or reads
// otherwise are never refused.
TEST(RoundTrip, AnyCellsInAnyFormOpenBackAsSaved) {
  static constexpr std::string_view Tame = "ACGTNacgtn*-/<|";
  static constexpr std::string_view Wild = "ACGT >@+/0123456789LOCUSID\x82\xdb\x7f\xef\xbb\xbf";
  static constexpr std::array<std::string_view, 6> Pieces = {"    1 ", ">", "//", "\xEF\xBB\xBF", "LOCUS ", "ID   "};
  std::vector<files::ReadForm> forms;
  for (const std::string& file : FormFiles()) {
    const files::Loaded loaded = files::ReadSequence(file);
    ASSERT_EQ(loaded.Error, "") << file;
    forms.push_back(loaded.Form);
  }
  std::mt19937 random(31);
  auto below = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  for (int run = 0; run < 6000; ++run) {
    const files::ReadForm& form = forms[below(forms.size())];
    const bool tame = run % 2 == 0;
    const std::size_t length = run % 200 == 0 ? 10000 - below(2) : below(run % 3 == 0 ? 300 : 30);
    std::string typed;
    while (typed.size() < length) {
      const std::string_view kinds = tame ? Tame : Wild;
      if (!tame && below(8) == 0) {
        typed += Pieces[below(Pieces.size())];
      } else {
        typed += kinds[below(kinds.size())];
      }
    }
    typed.resize(length);
    if (form.Kind == files::Form::Fastq && tame) typed = form.Bases;
    const auto width = static_cast<std::int16_t>(1 + below(60));
    const files::SeqCells cells = CellsOf(typed);
    const auto endPos = static_cast<std::int32_t>(typed.size() + 1);
    SCOPED_TRACE(std::string(files::FormName(form.Kind)) + " at width " + std::to_string(width) + ": \"" + typed +
                 "\"");
    ASSERT_EQ(fuzzcheck::CheckSaved(form, cells, endPos, width, "seq.txt"), "");
    if (tame) {
      EXPECT_EQ(files::WriteInForm(form, cells, endPos, width, "seq.txt").Error, "");
    }
  }
}

// ---- Read by Biopython -------------------------------------------------

// Makes GenBank and EMBL files of 9, 99, 999 and 9999 bases (the GenBank
// ones with NCBI's BASE COUNT line too), then checks that each saved file
// reads as the file it came from with one base more.
constexpr std::string_view Biopython = R"(
import sys, warnings
warnings.simplefilter("error")
from Bio import SeqIO
from Bio.Seq import Seq
from Bio.SeqRecord import SeqRecord
from Bio.SeqFeature import FeatureLocation, SeqFeature
sizes = (9, 99, 999, 9999)
def record(n):
    r = SeqRecord(Seq(("GATTACA" * 1500)[:n]), id="AB000001.1", name="TESTSEQ", description="lengths of %d" % n,
                  annotations={"molecule_type": "DNA", "topology": "linear", "accessions": ["AB000001"]})
    r.features.append(SeqFeature(FeatureLocation(0, n), type="source", qualifiers={"mol_type": ["genomic DNA"]}))
    return r
if sys.argv[1] == "make":
    for n in sizes:
        SeqIO.write(record(n), "%d.embl" % n, "embl")
        SeqIO.write(record(n), "%d.gb" % n, "genbank")
        bases = str(record(n).seq).lower()
        count = "BASE COUNT  " + "".join("%7d %s" % (bases.count(b), b) for b in "acgt") + "\n"
        text = open("%d.gb" % n).read()
        open("%d.count.gb" % n, "w").write(text.replace("ORIGIN", count + "ORIGIN"))
else:
    for n in sizes:
        for name, form in (("%d.embl", "embl"), ("%d.gb", "genbank"), ("%d.count.gb", "genbank")):
            a, b = SeqIO.read(name % n, form), SeqIO.read("saved." + name % n, form)
            if str(b.seq) != str(a.seq) + "C": sys.exit("%s: bases %r" % (name % n, str(b.seq)[-12:]))
            for what in ("id", "name", "description", "annotations"):
                if getattr(a, what) != getattr(b, what): sys.exit("%s: %s %r" % (name % n, what, getattr(b, what)))
            features = lambda r: [(f.type, str(f.location), dict(f.qualifiers)) for f in r.features]
            if features(a) != features(b): sys.exit("%s: features %r" % (name % n, features(b)))
)";

// Saves whose lengths change their digits, one base added to each file
// Biopython made: the editor and Biopython read them back as they were, one
// base longer, and the lengths and counts are the new ones.
TEST(RoundTrip, LengthsThatChangeDigitsReadByBiopython) {
  harness::Scratch scratch("roundtrip");
  std::ofstream("check.py") << Biopython;
  ASSERT_EQ(std::system("/usr/bin/python3 check.py make >python.out 2>&1"), 0) << ReadAll("python.out");
  for (int n : {9, 99, 999, 9999}) {
    for (const std::string suffix : {".embl", ".gb", ".count.gb"}) {
      const std::string name = std::to_string(n) + suffix;
      SCOPED_TRACE(name);
      const files::Loaded loaded = files::ReadSequence(ReadAll(name));
      ASSERT_EQ(loaded.Error, "");
      const std::string typed = loaded.Cells + "C";
      const files::Written written = files::WriteInForm(loaded.Form, CellsOf(typed),
                                                        static_cast<std::int32_t>(typed.size() + 1), 60, name);
      ASSERT_EQ(written.Error, "");
      std::ofstream("saved." + name, std::ios::binary) << written.Bytes;
      const files::Loaded again = files::ReadSequence(written.Bytes);
      EXPECT_EQ(again.Error, "");
      EXPECT_EQ(again.Form.Kind, loaded.Form.Kind);
      EXPECT_EQ(again.Cells, typed);
      const std::string length = std::to_string(n + 1);
      const std::string first = written.Bytes.substr(0, written.Bytes.find('\n'));
      EXPECT_NE(first.find(suffix == ".embl" ? "; " + length + " BP." : " " + length + " bp "), std::string::npos)
          << first;
      if (suffix == ".count.gb") {
        std::string count = "BASE COUNT  ";
        for (char base : std::string("acgt")) {
          const auto many = std::count_if(typed.begin(), typed.end(), [base](char c) { return (c | 0x20) == base; });
          const std::string number = std::to_string(many);
          count += std::string(7 - number.size(), ' ') + number + " " + base;
        }
        EXPECT_NE(written.Bytes.find("\n" + count + "\nORIGIN"), std::string::npos);
      }
    }
  }
  EXPECT_EQ(std::system("/usr/bin/python3 check.py check >python.out 2>&1"), 0) << ReadAll("python.out");
}

}  // namespace
