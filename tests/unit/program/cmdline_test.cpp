// The command line: what each form of it asks the editor to do.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "harness.h"
#include "program/cmdline.h"

namespace {

using Action = core::CommandLine::Action;

// One row of the table below: the words as typed after the program's name, and what parsing them
// must give. A new form of the command line is covered by adding a row, with no new test body.
struct LineCase {
  // Ends up in the test's full name, as in Words/CommandLine.Means/AFile, so it must be unique
  // within its table and hold nothing but letters, digits or underscores, or gtest refuses it.
  const char* Name;
  // Views, not copies: the rows outlive the expression that builds them, so the words must be
  // string literals or something else that lives as long.
  std::vector<std::string_view> Words;
  Action Do;
  // Help and Version rows leave this empty, and the test does not compare it for them.
  std::string FileOrError;  // the file for Edit (empty: none), the error for Usage
};

// gtest finds this by the argument's type, so it has to stay in the same namespace as LineCase.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.Name; }

// Shares its name with the type under test. Inside the test body the bare name means this fixture,
// which is why the parsed result is spelled core::CommandLine there.
class CommandLine : public ::testing::TestWithParam<LineCase> {};

// Runs once for each row. The action is checked first, then the file and the error, so a row fails
// if parsing leaves behind a file or a message that does not belong to its action.
TEST_P(CommandLine, Means) {
  const LineCase& c = GetParam();
  core::CommandLine line = core::ParseCommandLine(c.Words);
  EXPECT_EQ(line.Do, c.Do);
  if (c.Do == Action::Edit) {
    // A missing file counts as "" here, so this line alone cannot tell no file from an empty name;
    // the next one does.
    EXPECT_EQ(line.File.value_or(""), c.FileOrError);
    EXPECT_EQ(line.File.has_value(), !c.FileOrError.empty());
  } else {
    // Holds even when the words named a file: {"seq.txt", "--version"} must give Version with no
    // file kept.
    EXPECT_FALSE(line.File);
  }
  // An action other than Usage must come with no message at all.
  EXPECT_EQ(line.Error, c.Do == Action::Usage ? c.FileOrError : "");
}

// The rows fix which word wins. In {"seq.txt", "-h", "-x"} the help request beats the unknown
// option after it, and in {"--", "--"} the first word ends the options and the second is the
// file's name. A dash alone is a name too. The last row expects the escape byte spelled out as
// \x1B, so that a mistyped word cannot send control sequences to the terminal through the message.
INSTANTIATE_TEST_SUITE_P(
    Words, CommandLine,
    ::testing::Values(
        LineCase{"Nothing", {}, Action::Edit, ""},
        LineCase{"AFile", {"seq.txt"}, Action::Edit, "seq.txt"},
        LineCase{"Help", {"--help"}, Action::Help, ""},
        LineCase{"HelpBeforeAnythingElse", {"--help", "a", "b", "-x"}, Action::Help, ""},
        LineCase{"ShortHelp", {"-h"}, Action::Help, ""},
        LineCase{"ShortHelpAfterAFile", {"seq.txt", "-h", "-x"}, Action::Help, ""},
        LineCase{"DashDashBeforeShortHelp", {"--", "-h"}, Action::Edit, "-h"},
        LineCase{"ShortHelpIsNoPrefix", {"-hx"}, Action::Usage, "unknown option \"-hx\""},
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
  // The é below is two bytes in UTF-8, so the check needs a locale in which the two make one
  // letter.
  harness::LocaleScope utf8("C.UTF-8");
  // Stops the test if the locale could not be set, since the comparisons below would then say
  // nothing about UTF-8 names.
  ASSERT_TRUE(utf8.Set());
  // Control characters come out as \x and two upper-case hex digits: the newline as \x0A, the
  // delete character as \x7F.
  EXPECT_EQ(core::Shown("seq\n.txt\x7f"), "seq\\x0A.txt\\x7F");
  // Letters outside ASCII are printable and must come through unchanged, not byte by byte as hex.
  EXPECT_EQ(core::Shown("séq é.txt"), "séq é.txt");
}

TEST(CommandLineTexts, HelpVersionAndUsage) {
  // The version is joined to the text by the compiler, so the macro has to expand to a string
  // literal.
  EXPECT_EQ(core::VersionText(), "nucleopad " NUCLEOPAD_VERSION "\n");
  EXPECT_TRUE(core::HelpText().starts_with("Usage: nucleopad [--] [FILE]\n"));
  // Looks just for the words somewhere in the help; their place and wording are left open here.
  for (const char* key : {"Alt-O", "Alt-F", "Alt-S", "Alt-R", "Esc", "arrows", "--help", "--version"})
    EXPECT_NE(core::HelpText().find(key), std::string::npos) << key;
  // The full usage, byte for byte. A form added to or changed in the program's usage has to be
  // changed here as well, with its indentation.
  const std::string usage = "Usage: nucleopad [--] [FILE]\n"
                            "       nucleopad --read [--from N] [--group N] [--speed S] [--volume V] [--] FILE\n"
                            "       nucleopad --verify FIRST [--] [FILE]\n"
                            "       nucleopad --compare [--aloud [--speed S] [--volume V]] [--] FIRST SECOND\n"
                            "       nucleopad --resolve [--speed S] [--volume V] [--] FIRST SECOND RESULT\n"
                            "       nucleopad -h | --help | --version\n";
  EXPECT_EQ(core::UsageText(), usage + "Try \"nucleopad --help\" for more.\n");
  EXPECT_TRUE(core::HelpText().starts_with(usage)) << "both texts give the same usage";
  for (const char* word : {"Space", "Right", "nucleopad.conf"})
    EXPECT_NE(core::HelpText().find(word), std::string::npos) << word;
}

// After the usage and a line about the program, every option on a line of
// its own, the descriptions in one column, as GNU tools list them.
TEST(CommandLineTexts, HelpListsEveryOptionOnALineOfItsOwn) {
  const std::string help = core::HelpText();
  // The newline in front makes sure the heading starts a line and is not found in the middle of a
  // sentence.
  const std::size_t from = help.find("\nOptions:\n");
  ASSERT_NE(from, std::string::npos);
  // Also fails when there is no usage at all, because npos is larger than any position.
  ASSERT_LT(help.find("Usage: "), from);
  std::vector<std::string> lines;
  // The heading with its two newlines is 10 characters long, so from + 10 is the start of the
  // first option's line. The list ends at the first empty line or at the end of the text.
  for (std::size_t at = from + 10; at < help.size() && help[at] != '\n';) {
    const std::size_t end = help.find('\n', at);
    lines.push_back(help.substr(at, end - at));
    at = end + 1;
  }
  // In the order the help gives them, since line i is compared with option i.
  const std::vector<std::string> options = {
      "-h, --help", "--version", "--read",  "--from N",   "--group N",    "--speed S",   "--volume V",  "--verify FIRST",
      "--compare",  "--aloud",   "--resolve", "--runs N", "--say FORM", "--speak WHAT", "--interrupt", "--keys KEYS",
      "--"};
  // Has to stop the test on a mismatch, because the loop below uses one index for both lists.
  ASSERT_EQ(lines.size(), options.size());
  // Skips the indent of two and the option itself: for "-h, --help" the search starts at 2 + 10 =
  // 12, and the first character there that is no space begins the description. The other lines are
  // measured against this column.
  const std::size_t column = lines[0].find_first_not_of(' ', 2 + options[0].size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The space after the option keeps a longer one from passing for it: without it, "--" would
    // match a line for "--keys".
    EXPECT_TRUE(lines[i].starts_with("  " + options[i] + " ")) << lines[i];
    EXPECT_EQ(lines[i].find_first_not_of(' ', 2 + options[i].size()), column) << lines[i];
    EXPECT_LE(lines[i].size(), 80u) << lines[i];
  }
}

// --read and its options: the options as read, or the one-line error.
struct ReadCase {
  const char* Name;
  std::vector<std::string_view> Words;
  // Fields a row does not name keep the defaults of ReadOptions, so {} expects that parsing
  // changed none of them.
  readback::ReadOptions Options;
  std::string Error;  // empty: the words are right
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.Name; }

class ReadLine : public ::testing::TestWithParam<ReadCase> {};

// Rows with an error compare the message and the action, then stop; the others go on to the file
// and each of the four options.
TEST_P(ReadLine, Means) {
  const ReadCase& c = GetParam();
  const core::CommandLine line = core::ParseCommandLine(c.Words);
  EXPECT_EQ(line.Error, c.Error);
  // What the options hold after an error is not part of the contract, so the row's Options are
  // ignored from here on.
  if (!c.Error.empty()) {
    EXPECT_EQ(line.Do, Action::Usage);
    return;
  }
  EXPECT_EQ(line.Do, Action::Read);
  // The table has no column for the file, so each row without an error must name seq.txt among its
  // words.
  EXPECT_EQ(line.File.value_or(""), "seq.txt");
  EXPECT_EQ(line.Read.From, c.Options.From);
  EXPECT_EQ(line.Read.Group, c.Options.Group);
  // Speed and volume are compared as typed: "$ff" stays "$ff" and " 50" keeps its space. From and
  // Group are compared as numbers, so "$3C" must have become 60.
  EXPECT_EQ(line.Read.SpeedText, c.Options.SpeedText);
  EXPECT_EQ(line.Read.VolumeText, c.Options.VolumeText);
}

// The wrapping rows use numbers that 16 bits would turn into valid ones: 65537 - 65536 = 1, 65561
// - 65536 = 25, $10064 is 65636 and would leave 100, and -65535 + 65536 = 1. 4294967297 is 2^32 +
// 1 and does the same to 32 bits. The message must quote the number as typed, so the range has to
// be checked before any narrowing.
INSTANTIATE_TEST_SUITE_P(
    Words, ReadLine,
    ::testing::Values(
        ReadCase{"Defaults", {"--read", "seq.txt"}, {}, ""},
        ReadCase{"FileFirst", {"seq.txt", "--read"}, {}, ""},
        ReadCase{"EveryOption", {"--read", "--from", "12", "--group", "1", "--speed", "255", "--volume", "7", "seq.txt"},
                 {.From = 12, .Group = 1, .SpeedText = "255", .VolumeText = "7"}, ""},
        ReadCase{"ValuesAfterAnEqualsSign", {"--read", "--group=60", "--speed=$ff", "seq.txt"},
                 {.Group = 60, .SpeedText = "$ff"}, ""},
        ReadCase{"AVolumeAsTheDialogTakesIt", {"--read", "--volume", " 50", "seq.txt"}, {.VolumeText = " 50"}, ""},
        ReadCase{"GroupTooLarge", {"--read", "--group", "61", "seq.txt"}, {}, "--group must be 1 to 60, not \"61\""},
        ReadCase{"GroupZero", {"--read", "--group=0", "seq.txt"}, {}, "--group must be 1 to 60, not \"0\""},
        ReadCase{"SpeedNotANumber", {"--read", "--speed", "fast", "seq.txt"}, {},
                 "--speed must be 1 to 255, not \"fast\""},
        ReadCase{"VolumeTooLoud", {"--read", "--volume", "101", "seq.txt"}, {},
                 "--volume must be 1 to 100, not \"101\""},
        ReadCase{"FromBeforeTheFirst", {"--read", "--from", "0", "seq.txt"}, {},
                 "--from must be 1 to 10000, not \"0\""},
        // Numbers past 16 bits are refused as typed, not taken modulo 65536.
        ReadCase{"FromPast16Bits", {"--read", "--from", "70000", "seq.txt"}, {},
                 "--from must be 1 to 10000, not \"70000\""},
        ReadCase{"GroupThatWouldWrapToOne", {"--read", "--group=65537", "seq.txt"}, {},
                 "--group must be 1 to 60, not \"65537\""},
        ReadCase{"SpeedThatWouldWrapTo25", {"--read", "--speed", "65561", "seq.txt"}, {},
                 "--speed must be 1 to 255, not \"65561\""},
        ReadCase{"VolumeThatWouldWrapTo100InHex", {"--read", "--volume", "$10064", "seq.txt"}, {},
                 "--volume must be 1 to 100, not \"$10064\""},
        ReadCase{"NegativeThatWouldWrapToOne", {"--read", "--from", "-65535", "seq.txt"}, {},
                 "--from must be 1 to 10000, not \"-65535\""},
        ReadCase{"Past32Bits", {"--read", "--from", "4294967297", "seq.txt"}, {},
                 "--from must be 1 to 10000, not \"4294967297\""},
        ReadCase{"TheLargestInRange", {"--read", "--from", "10000", "--group", "$3C", "seq.txt"},
                 {.From = 10000, .Group = 60}, ""},
        ReadCase{"AValueMissing", {"--read", "seq.txt", "--from"}, {}, "--from needs a value"},
        ReadCase{"NoFile", {"--read"}, {}, "--read needs the file to read"},
        ReadCase{"OptionsWithoutRead", {"--group", "5", "seq.txt"}, {},
                 "--from, --group, --speed and --volume go with --read"}),
    [](const ::testing::TestParamInfo<ReadCase>& param) { return std::string(param.param.Name); });

// --verify, --compare and --resolve: the files they name and their options, or the one-line error.
struct CheckCase {
  const char* Name;
  std::vector<std::string_view> Words;
  Action Do;
  // For Verify this is the value of the option itself; for Compare and Resolve it is the first of
  // the files listed.
  std::string First;  // or the error, for Usage
  std::string File;   // empty: none
  // This and Result have defaults so that rows which need neither can leave them out.
  bool Aloud = false;
  std::string Result = "";
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.Name; }

class CheckLine : public ::testing::TestWithParam<CheckCase> {};

// One body serves three actions because they share their fields: {"--resolve", "a", "b", "c"} must
// put a in First, b in File and c in Result.
TEST_P(CheckLine, Means) {
  const CheckCase& c = GetParam();
  const core::CommandLine line = core::ParseCommandLine(c.Words);
  EXPECT_EQ(line.Do, c.Do);
  // A usage row carries its message in First, so the comparisons below would make no sense for it.
  if (c.Do == Action::Usage) {
    EXPECT_EQ(line.Error, c.First);
    return;
  }
  EXPECT_EQ(line.Error, "");
  EXPECT_EQ(line.First, c.First);
  // The second file, where there is one. A missing file and an empty name look the same to this
  // check.
  EXPECT_EQ(line.File.value_or(""), c.File);
  EXPECT_EQ(line.Aloud, c.Aloud);
  EXPECT_EQ(line.Result, c.Result);
}

// --verify takes the next word as its value even if that starts with a dash, so {"--verify",
// "-first.txt", "second.txt"} is no unknown option, and in {"--verify", "f", "a", "b"} only a and
// b count as files too many. --compare and --resolve take no value: their files are the plain
// words, which may come before the option, and "--compare=a" is unknown as a whole.
INSTANTIATE_TEST_SUITE_P(
    Words, CheckLine,
    ::testing::Values(
        CheckCase{"Verify", {"--verify", "first.txt"}, Action::Verify, "first.txt", ""},
        CheckCase{"VerifyWithAFile", {"--verify=first.txt", "--", "-second.txt"}, Action::Verify, "first.txt",
                  "-second.txt"},
        CheckCase{"VerifyADashName", {"--verify", "-first.txt", "second.txt"}, Action::Verify, "-first.txt",
                  "second.txt"},
        CheckCase{"VerifyWithoutItsFile", {"--verify"}, Action::Usage, "--verify needs the first typing's file"},
        CheckCase{"VerifyAnEmptyName", {"--verify="}, Action::Usage, "an empty file name"},
        CheckCase{"VerifyTwoFiles", {"--verify", "f", "a", "b"}, Action::Usage, "one file at a time: \"a\" and \"b\""},
        CheckCase{"VerifyWithAVoice", {"--verify", "f", "--speed", "9"}, Action::Usage,
                  "--from, --group, --speed and --volume go with --read"},
        CheckCase{"Compare", {"--compare", "a", "b"}, Action::Compare, "a", "b"},
        CheckCase{"CompareFilesFirst", {"a", "b", "--compare"}, Action::Compare, "a", "b"},
        CheckCase{"CompareAloudInAVoice", {"--compare", "--aloud", "--speed=200", "--volume", "9", "--", "-a", "b"},
                  Action::Compare, "-a", "b", true},
        CheckCase{"CompareOneFile", {"--compare", "a"}, Action::Usage, "--compare needs two files, FIRST and SECOND"},
        CheckCase{"CompareThreeFiles", {"--compare", "a", "b", "c"}, Action::Usage,
                  "--compare needs two files, FIRST and SECOND"},
        CheckCase{"CompareWithAVoiceNotAloud", {"--compare", "--speed", "9", "a", "b"}, Action::Usage,
                  "--speed and --volume go with --read, --compare --aloud or --resolve"},
        CheckCase{"CompareFrom", {"--compare", "--aloud", "--from", "9", "a", "b"}, Action::Usage,
                  "--from and --group go with --read"},
        CheckCase{"AloudAlone", {"--aloud", "a"}, Action::Usage, "--aloud goes with --compare"},
        CheckCase{"ReadAndCompare", {"--read", "--compare", "a", "b"}, Action::Usage,
                  "--read, --verify, --compare and --resolve go one at a time"},
        CheckCase{"VerifyAndCompare", {"--compare", "--verify", "a", "b"}, Action::Usage,
                  "--read, --verify, --compare and --resolve go one at a time"},
        CheckCase{"CompareWithAValue", {"--compare=a", "b"}, Action::Usage, "unknown option \"--compare=a\""},
        CheckCase{"Resolve", {"--resolve", "a", "b", "c"}, Action::Resolve, "a", "b", false, "c"},
        CheckCase{"ResolveInAVoice", {"--speed", "200", "--resolve", "--volume=9", "--", "a", "b", "-c"},
                  Action::Resolve, "a", "b", false, "-c"},
        CheckCase{"ResolveTwoFiles", {"--resolve", "a", "b"}, Action::Usage,
                  "--resolve needs three files, FIRST, SECOND and RESULT"},
        CheckCase{"ResolveAloud", {"--resolve", "--aloud", "a", "b", "c"}, Action::Usage, "--aloud goes with --compare"},
        CheckCase{"ResolveFrom", {"--resolve", "--group", "3", "a", "b", "c"}, Action::Usage,
                  "--from and --group go with --read"},
        CheckCase{"ResolveWithKeys", {"--resolve", "--keys", "editing", "a", "b", "c"}, Action::Usage,
                  "--keys goes with the editor and --verify"},
        CheckCase{"ResolveAndCompare", {"--resolve", "--compare", "a", "b", "c"}, Action::Usage,
                  "--read, --verify, --compare and --resolve go one at a time"}),
    [](const ::testing::TestParamInfo<CheckCase>& param) { return std::string(param.param.Name); });

// --say: the form with any action, or the one-line error.
struct SayCase {
  const char* Name;
  std::vector<std::string_view> Words;
  // Empty means the option was not given or was refused, which differs from naming the default:
  // {"--say", "letters"} must give Letters, not nullopt.
  std::optional<speech::protocol::SpokenForm> Say;
  std::string Error;  // empty: the words are right
};

void PrintTo(const SayCase& c, std::ostream* os) { *os << c.Name; }

class SayLine : public ::testing::TestWithParam<SayCase> {};

// Both checks run for every row, so a refused form must also leave nothing set. The action is not
// compared, as the form goes with more than one.
TEST_P(SayLine, Means) {
  const SayCase& c = GetParam();
  const core::CommandLine line = core::ParseCommandLine(c.Words);
  EXPECT_EQ(line.Error, c.Error);
  EXPECT_EQ(line.Set.Say, c.Say);
}

using speech::protocol::SpokenForm;

// A repeated option is no error: after nato and then clear, Clear stands. An empty value,
// "--say=", is refused as a wrong form, while "--say" as the last word is reported as lacking its
// value.
INSTANTIATE_TEST_SUITE_P(
    Words, SayLine,
    ::testing::Values(SayCase{"NotGiven", {"seq.txt"}, std::nullopt, ""},
                      SayCase{"ForTheEditor", {"--say", "clear", "seq.txt"}, SpokenForm::Clear, ""},
                      SayCase{"ForReading", {"--read", "seq.txt", "--say=nato"}, SpokenForm::Nato, ""},
                      SayCase{"TheDefaultNamed", {"--say", "letters"}, SpokenForm::Letters, ""},
                      SayCase{"TheLastWins", {"--say", "nato", "--say", "clear"}, SpokenForm::Clear, ""},
                      SayCase{"UnknownForm", {"--say", "loud"}, std::nullopt,
                              "--say must be letters, clear or nato, not \"loud\""},
                      SayCase{"NamesInAnyCase", {"--say=Clear"}, SpokenForm::Clear, ""},
                      SayCase{"Empty", {"--say="}, std::nullopt, "--say must be letters, clear or nato, not \"\""},
                      SayCase{"Missing", {"seq.txt", "--say"}, std::nullopt, "--say needs a value"}),
    [](const ::testing::TestParamInfo<SayCase>& param) { return std::string(param.param.Name); });

}  // namespace
