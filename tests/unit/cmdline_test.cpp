// The command line: what each form of it asks the editor to do.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "program/cmdline.h"

namespace {

using Action = core::CommandLine::Action;

struct LineCase {
  const char* Name;
  // The views point at the string literals of the table, which last for the whole program, so the
  // copies of a case that the test framework keeps stay valid.
  std::vector<std::string_view> Words;
  Action Do;
  std::string FileOrError;  // the file for Edit (empty: none), the error for Usage
};

// The test framework finds this by its argument's type and prints the case's name in a failure
// message instead of the raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.Name; }

class CommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLine, Means) {
  const LineCase& c = GetParam();
  core::CommandLine line = core::ParseCommandLine(c.Words);
  EXPECT_EQ(line.Do, c.Do);
  if (c.Do == Action::Edit) {
    // An absent file and an empty name both read as "" here; the next check tells them apart, so
    // "no file given" must come back as an empty optional and not as an empty string.
    EXPECT_EQ(line.File.value_or(""), c.FileOrError);
    EXPECT_EQ(line.File.has_value(), !c.FileOrError.empty());
  } else {
    EXPECT_FALSE(line.File);
  }
  // The error is compared for every action. For Edit the last field of the case is a file name, so
  // it must not be taken for an expected message.
  EXPECT_EQ(line.Error, c.Do == Action::Usage ? c.FileOrError : "");
}

// The rows fix which word wins. "--help" first gives Help although two names and "-x" follow, and
// "--version" counts even after a file. The first "--" is only a marker, wherever it stands, and
// each word after it is a name: {"--", "--"} edits a file called "--". The names of the rows
// become test names, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(
    Words, CommandLine,
    ::testing::Values(
        LineCase{"Nothing", {}, Action::Edit, ""},
        LineCase{"AFile", {"seq.txt"}, Action::Edit, "seq.txt"},
        LineCase{"Help", {"--help"}, Action::Help, ""},
        LineCase{"HelpBeforeAnythingElse", {"--help", "a", "b", "-x"}, Action::Help, ""},
        LineCase{"Version", {"--version"}, Action::Version, ""},
        LineCase{"VersionAfterAFile", {"seq.txt", "--version"}, Action::Version, ""},
        LineCase{"DashDashBeforeADashName", {"--", "-rf"}, Action::Edit, "-rf"},
        LineCase{"DashDashBeforeHelp", {"--", "--help"}, Action::Edit, "--help"},
        LineCase{"DashDashTwice", {"--", "--"}, Action::Edit, "--"},
        LineCase{"AFileThenDashDash", {"seq.txt", "--"}, Action::Edit, "seq.txt"},
        LineCase{"ALoneDashIsAName", {"-"}, Action::Edit, "-"},
        LineCase{"UnknownShortOption", {"-x"}, Action::Usage, "unknown option \"-x\""},
        LineCase{"UnknownLongOption", {"--helpme"}, Action::Usage, "unknown option \"--helpme\""},
        LineCase{"AnOptionAfterAFile", {"seq.txt", "-v"}, Action::Usage, "unknown option \"-v\""},
        LineCase{"TwoFiles", {"a.seq", "b.seq"}, Action::Usage, "one file at a time: \"a.seq\" and \"b.seq\""},
        LineCase{"TwoFilesAfterDashDash", {"--", "a.seq", "-b"}, Action::Usage,
                 "one file at a time: \"a.seq\" and \"-b\""},
        LineCase{"AnEmptyName", {""}, Action::Usage, "an empty file name"},
        LineCase{"AControlCharacterShown", {"-\x1b[2J"}, Action::Usage, "unknown option \"-\\x1B[2J\""}),
    [](const ::testing::TestParamInfo<LineCase>& param) { return std::string(param.param.Name); });

TEST(CommandLineTexts, NamesInMessagesStayOnOneLine) {
  // A control byte becomes a backslash, an x and two capital hexadecimal digits: the line feed is
  // 0A and DEL is 7F.
  EXPECT_EQ(core::Shown("seq\n.txt\x7f"), "seq\\x0A.txt\\x7F");
  EXPECT_EQ(core::Shown("séq é.txt"), "séq é.txt");
}

TEST(CommandLineTexts, HelpVersionAndUsage) {
  // The macro is joined to the literals on both sides of it, so it has to be defined as a quoted
  // string.
  EXPECT_EQ(core::VersionText(), "nucleopad " NUCLEOPAD_VERSION "\n");
  EXPECT_TRUE(core::HelpText().starts_with("Usage: nucleopad [--] [FILE]\n"));
  // Each word only has to occur somewhere in the help, so its wording and layout may change
  // freely; the streamed key names the one that is lost.
  for (const char* key : {"Alt-O", "Alt-F", "Alt-S", "Alt-R", "Esc", "arrows", "--help", "--version"})
    EXPECT_NE(core::HelpText().find(key), std::string::npos) << key;
  EXPECT_EQ(core::UsageText(), "Usage: nucleopad [--help] [--version] [--] [FILE]\n"
                               "Try \"nucleopad --help\" for more.\n");
}

}  // namespace
