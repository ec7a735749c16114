// File names between the editor's code page and the file system: typed
// names saved under the locale's bytes with the header as typed, "~/" as the
// home folder, opened names brought back at the save prompt only where they
// lead to the same file, and names the locale cannot write refused.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "commands/files/open.h"
#include "editor/editor.h"
#include "harness.h"
#include "platform/filenames.h"

namespace {

namespace fs = std::filesystem;
using harness::Answers;
using harness::ReadAll;
using pc::PcKey;
using script::Alt;
using script::Ch;
using script::KeyEnter;
using script::KeyEsc;
using script::Script;
using script::TypeText;

constexpr PcKey CtrlD{4, 0};
constexpr PcKey CtrlF{6, 0};

// The character type of the C library while it lives, as the terminal sets it
// from the environment.
class Locale {
 public:
  explicit Locale(const char* name) : old_(std::setlocale(LC_CTYPE, nullptr)) {
    EXPECT_NE(std::setlocale(LC_CTYPE, name), nullptr) << name;
  }
  ~Locale() { std::setlocale(LC_CTYPE, old_.c_str()); }
  Locale(const Locale&) = delete;
  Locale& operator=(const Locale&) = delete;

 private:
  std::string old_;
};

// HOME while it lives; nullptr unsets it.
class Home {
 public:
  explicit Home(const char* value) {
    if (const char* old = ::getenv("HOME")) old_ = old;
    if (value)
      ::setenv("HOME", value, 1);
    else
      ::unsetenv("HOME");
  }
  ~Home() {
    if (old_)
      ::setenv("HOME", old_->c_str(), 1);
    else
      ::unsetenv("HOME");
  }
  Home(const Home&) = delete;
  Home& operator=(const Home&) = delete;

 private:
  std::optional<std::string> old_;
};

// é is 130 (0x82) in code page 437 and C3 A9 in UTF-8; µ is 230 (0xE6) and C2 B5.
struct NameCase {
  const char* Name;
  std::string Typed;  // code page 437
  std::optional<std::string> Path;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.Name; }

class TypedNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(TypedNames, ReachTheFileSystemInUtf8) {
  Locale utf8("C.UTF-8");
  Home home("/home/tester");
  EXPECT_EQ(platform::PathOfTypedName(GetParam().Typed), GetParam().Path);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TypedNames,
    ::testing::Values(NameCase{"Ascii", "seq.txt", "seq.txt"},
                      NameCase{"EAcute", "s\x82q.txt", "s\xc3\xa9q.txt"},
                      NameCase{"Micro", "\xe6l/\xe6.seq", "\xc2\xb5l/\xc2\xb5.seq"},
                      NameCase{"BoxAndHouse", "\xdb\x7f", "\xe2\x96\x88\xe2\x8c\x82"},
                      NameCase{"HomeFolder", "~/x.txt", "/home/tester/x.txt"},
                      NameCase{"HomeFolderItself", "~/", "/home/tester/"},
                      NameCase{"HomeFolderAndEAcute", "~/s\x82q", "/home/tester/s\xc3\xa9q"},
                      NameCase{"TildeAlone", "~", "~"},
                      NameCase{"TildeAndAName", "~x.txt", "~x.txt"},
                      NameCase{"TildeInside", "a/~/x.txt", "a/~/x.txt"},
                      NameCase{"BlankThenTilde", " ~/x.txt", " ~/x.txt"},
                      NameCase{"NothingElseExpanded", "$HOME/*.txt", "$HOME/*.txt"}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST(TypedName, WithoutHomeATildeIsAName) {
  Locale utf8("C.UTF-8");
  Home home(nullptr);
  EXPECT_EQ(platform::PathOfTypedName("~/x.txt"), "~/x.txt");
  Home empty("");
  EXPECT_EQ(platform::PathOfTypedName("~/x.txt"), "~/x.txt");
}

TEST(TypedName, InAnAsciiLocaleOnlyAsciiHasBytes) {
  Locale ascii("C");
  EXPECT_EQ(platform::PathOfTypedName("seq.txt"), "seq.txt");
  EXPECT_EQ(platform::PathOfTypedName("s\x82q.txt"), std::nullopt);
}

class OpenedNames : public ::testing::TestWithParam<NameCase> {};

// Here Typed is what the save prompt brings back, and Path the file's name.
TEST_P(OpenedNames, AreShownOnlyWhereTheyLeadBack) {
  Locale utf8("C.UTF-8");
  Home home("/home/tester");
  const NameCase& c = GetParam();
  std::optional<std::string> shown = platform::TypedNameOfPath(*c.Path);
  if (c.Typed.empty()) {
    EXPECT_EQ(shown, std::nullopt);
  } else {
    EXPECT_EQ(shown, c.Typed);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenedNames,
    ::testing::Values(NameCase{"Ascii", "seq.txt", "seq.txt"},
                      NameCase{"EAcuteAndMicro", "s\x82q\xe6.txt", "s\xc3\xa9q\xc2\xb5.txt"},
                      NameCase{"Pictures", "\x01\x7f", "\xe2\x98\xba\xe2\x8c\x82"},
                      NameCase{"HomeFolderSpelledOut", "/home/tester/x", "/home/tester/x"},
                      NameCase{"TildeInside", "a/~/x", "a/~/x"},
                      // Not shown: nothing typed would lead back to them.
                      NameCase{"Latin1Bytes", "", "s\xe9q.txt"},
                      NameCase{"CutUtf8", "", "s\xc3"},
                      NameCase{"NotInTheCodePage", "", "em\xe2\x80\x94" "dash"},
                      NameCase{"ControlCharacter", "", "a\x01" "b"},
                      NameCase{"Delete", "", "a\x7f"},
                      NameCase{"LeadingTildeFolder", "", "~/x.txt"}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST(OpenedName, InAnAsciiLocaleOnlyAsciiIsShown) {
  Locale ascii("C");
  EXPECT_EQ(platform::TypedNameOfPath("seq.txt"), "seq.txt");
  EXPECT_EQ(platform::TypedNameOfPath("s\xc3\xa9q.txt"), std::nullopt);
}

// ---- In the editor -------------------------------------------------------

struct Scratch : harness::Scratch {
  Scratch() : harness::Scratch("names") {}
};

std::vector<PcKey> Start() { return Answers({"Q", "4", "", ""}); }

struct SavedCase {
  const char* Name;
  std::string Typed;  // code page 437
  std::string OnDisk;
};

void PrintTo(const SavedCase& c, std::ostream* os) { *os << c.Name; }

class SavedNames : public ::testing::TestWithParam<SavedCase> {};

// Saved, listed, opened by the name the file system lists, brought back
// with Ctrl-F and saved again: one file all along, its header as typed.
TEST_P(SavedNames, AreListedInTheLocalesBytesAndOpenAgain) {
  const SavedCase& c = GetParam();
  Locale utf8("C.UTF-8");
  Scratch scratch;
  harness::Run run;
  harness::RunEditor(run, Script({Start(), TypeText("ACG"), {Alt('s')}, TypeText(c.Typed), {KeyEnter, Ch(' ')},
                                  {KeyEsc, KeyEnter}}));
  ASSERT_TRUE(run.Finished);
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{c.OnDisk});
  EXPECT_EQ(ReadAll(c.OnDisk), ">" + c.Typed + "\r\n    1 ACG \r\n    5 ");

  files::Loaded loaded = files::LoadSequence(c.OnDisk);
  ASSERT_EQ(loaded.Error, "");
  EXPECT_EQ(loaded.Cells, "ACG");
  harness::RunEditor(run,
                     Script({Start(), TypeText("T"), {Alt('s'), CtrlF, KeyEnter, Ch(' ')}, {KeyEsc, KeyEnter}}),
                     {c.OnDisk, loaded.Cells});
  ASSERT_TRUE(run.Finished);
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{c.OnDisk});
  EXPECT_EQ(ReadAll(c.OnDisk), ">" + c.Typed + "\r\n    1 ACGT\r\n    5  ");
}

INSTANTIATE_TEST_SUITE_P(Table, SavedNames,
                         ::testing::Values(SavedCase{"EAcute", "s\x82q.txt", "s\xc3\xa9q.txt"},
                                           SavedCase{"Micro", "\xe6l.seq", "\xc2\xb5l.seq"},
                                           SavedCase{"Both", "\xe6-\x82", "\xc2\xb5-\xc3\xa9"}),
                         [](const auto& param) { return std::string(param.param.Name); });

// As a terminal sends it: the UTF-8 bytes of the name through the key decoder.
TEST(SavedName, TypedInUtf8IsWrittenInUtf8) {
  Locale utf8("C.UTF-8");
  Scratch scratch;
  harness::Run run;
  harness::RunEditorTyping(run, Script({Start(), {Alt('s')}}), {{0, "s\xc3\xa9q.txt\r"}, {10, " "}});
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"s\xc3\xa9q.txt"});
  EXPECT_EQ(ReadAll("s\xc3\xa9q.txt"), ">s\x82q.txt\r\n    1  ");
}

TEST(SavedName, ATildeSavesInTheHomeFolder) {
  Locale utf8("C.UTF-8");
  Scratch scratch;
  fs::create_directory("home");
  Home home((scratch.Path() / "home").c_str());
  harness::Run run;
  harness::RunEditor(run, Script({Start(), TypeText("AC"), {Alt('s')}, TypeText("~/x.txt"), {KeyEnter, Ch(' ')}}));
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"home"});
  EXPECT_EQ(ReadAll("home/x.txt"), ">~/x.txt\r\n    1 AC ");
}

// A name the locale has no bytes for fails as any save fails: said in the
// Base window, nothing written, and a save-and-quit stays in the editor.
TEST(SavedName, ALocaleWithoutItsCharactersRefusesIt) {
  Locale ascii("C");
  Scratch scratch;
  harness::Run run;
  harness::RunEditor(run, Script({Start(), TypeText("AC"), {KeyEsc}, TypeText("s\x82q.txt"), {KeyEnter}}));
  ASSERT_FALSE(run.Finished);
  EXPECT_FALSE(core::QuitFlag);
  EXPECT_TRUE(scratch.Names().empty());
  const pc::Cells& screen = run.Backend.Last.Screen;
  EXPECT_EQ(harness::RowText(screen, 12, 55, 24), "Save Failed ...         ");
  EXPECT_EQ(harness::RowText(screen, 13, 55, 24), "Name not in the locale's");
  EXPECT_EQ(harness::RowText(screen, 14, 55, 24), "character set           ");
  EXPECT_EQ(harness::RowText(screen, 15, 55, 24), "Press Key ...           ");
}

struct UnofferedCase {
  const char* Name;
  std::string OnDisk;
};

void PrintTo(const UnofferedCase& c, std::ostream* os) { *os << c.Name; }

class UnofferedNames : public ::testing::TestWithParam<UnofferedCase> {};

// Ctrl-D and Ctrl-F at the save prompt bring back nothing of a name not
// shown, or one that holds a character of the code page's codes 1 to 31,
// which the prompt would echo as a control (a carriage return, a
// backspace, a bell).
TEST_P(UnofferedNames, AreNotBroughtBackAtTheSavePrompt) {
  Locale utf8("C.UTF-8");
  Scratch scratch;
  harness::Run run;
  harness::RunEditor(run, Script({Start(), {Alt('s'), CtrlD, CtrlF}, Answers({"typed.seq", ""})}),
                     {GetParam().OnDisk, "AC"});
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"typed.seq"});
}

// ♪ is 13 in the code page, ◘ 8 and • 7.
INSTANTIATE_TEST_SUITE_P(Table, UnofferedNames,
                         ::testing::Values(UnofferedCase{"Latin1Bytes", "s\xe9q.txt"},
                                           UnofferedCase{"Note", "a\xe2\x99\xaa.seq"},
                                           UnofferedCase{"InverseBullet", "a\xe2\x97\x98.seq"},
                                           UnofferedCase{"Bullet", "a\xe2\x80\xa2.seq"}),
                         [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
