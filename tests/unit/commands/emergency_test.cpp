// The emergency save: a new file, never one that exists, and the home folder
// when the current one cannot take it; the same file made by the crash
// handler's save, byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "commands/files/emergency.h"
#include "commands/files/formats.h"
#include "commands/files/forms.h"
#include "commands/files/open.h"
#include "editor/convert.h"
#include "editor/editor.h"
#include "harness.h"
#include "machine.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Emergency : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    char pattern[] = "/tmp/nucleopad-emergency-XXXXXX";
    root_ = ::mkdtemp(pattern);
    fs::create_directories(root_ / "work");
    fs::create_directories(root_ / "home");
    fs::current_path(root_ / "work");
    const char* home = std::getenv("HOME");
    oldHome_ = home ? home : "";
    ::setenv("HOME", (root_ / "home").c_str(), 1);
    // Three bases typed at width 4, not saved.
    harness::RunEditor(run_, script::Script({harness::Answers({"Q", "", "", ""}), script::TypeText("ACG")}));
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(root_);
    ::setenv("HOME", oldHome_.c_str(), 1);
  }
  harness::Run run_;
  fs::path root_, old_;
  std::string oldHome_;
};

TEST_F(Emergency, WritesSelfFormToTheFirstFreeName) {
  std::ofstream("nucleopad.save") << "earlier";
  auto saved = files::EmergencySave();
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, "nucleopad.save.1");
  EXPECT_EQ(Read("nucleopad.save"), "earlier");
  EXPECT_EQ(Read("nucleopad.save.1"), ">nucleopad.save.1\r\n    1 ACG \r\n    5 ");
  EXPECT_FALSE(core::Unsaved);
  EXPECT_FALSE(files::EmergencySave());  // nothing new to save
}

// Temporary names anyone could foresee, planted in the current folder, do
// not send the save elsewhere.
TEST_F(Emergency, PlantedTemporaryNamesDoNotSendItElsewhere) {
  for (int n = 0; n < 100; ++n)
    std::ofstream(".nucleopad-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp") << "planted";
  auto saved = files::EmergencySave();
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, "nucleopad.save");
  EXPECT_EQ(Read("nucleopad.save"), ">nucleopad.save\r\n    1 ACG \r\n    5 ");
}

TEST_F(Emergency, NothingWhenEverythingIsSaved) {
  core::Unsaved = false;
  EXPECT_FALSE(files::EmergencySave());
  EXPECT_TRUE(fs::is_empty("."));
}

TEST_F(Emergency, FallsBackToTheHomeFolder) {
  fs::remove(root_ / "work");  // the current folder is gone
  auto saved = files::EmergencySave();
  ASSERT_TRUE(saved);
  EXPECT_EQ(fs::path(*saved), root_ / "home" / "nucleopad.save");
  EXPECT_TRUE(fs::exists(root_ / "home" / "nucleopad.save"));
}

TEST_F(Emergency, TypingAndReplacingMarkTheSequenceUnsavedAndASaveClearsIt) {
  EXPECT_TRUE(core::Unsaved);
  harness::Run run;
  harness::RunEditor(run, script::Script({harness::Answers({"Q", "", "", ""}), script::TypeText("A"),
                                            {script::Alt('s')}, harness::Answers({"kept.seq", ""})}));
  EXPECT_FALSE(core::Unsaved);
  harness::RunEditor(run, script::Script({harness::Answers({"Q", "", "", ""}), {script::Alt('r')},
                                            harness::Answers({"3", "T"})}));
  EXPECT_TRUE(core::Unsaved);
}

// The emergency file is the user's alone, whichever writer makes it and
// whatever the file-creation mask would allow, in the current folder and in
// the home folder alike.
TEST_F(Emergency, TheFileIsReadableByTheUserAlone) {
  struct Writer {
    const char* Name;
    std::function<std::optional<std::string>()> Save;
  };
  const std::vector<Writer> writers = {
      {"ordinary", [] { return files::EmergencySave(); }},
      {"crash", [] {
         std::array<char, 1024> report{};
         files::CrashSave(report.data(), report.size());
         const std::string_view line(report.data());
         const std::string_view prefix = "nucleopad: the unsaved sequence was written to ";
         if (!line.starts_with(prefix)) return std::optional<std::string>();
         return std::optional<std::string>(line.substr(prefix.size(), line.size() - prefix.size() - 1));
       }}};
  const mode_t mask = ::umask(0);
  for (const Writer& writer : writers) {
    for (bool inHome : {false, true}) {
      fs::create_directories(root_ / "work");
      fs::current_path(root_ / "work");
      files::PrepareCrashSave();
      if (inHome) fs::remove(root_ / "work");
      core::Unsaved = true;
      const std::optional<std::string> saved = writer.Save();
      ASSERT_TRUE(saved) << writer.Name;
      struct stat info {};
      ASSERT_EQ(::stat(saved->c_str(), &info), 0) << *saved;
      EXPECT_EQ(info.st_mode & 07777, 0600u) << writer.Name << " " << *saved;
      EXPECT_EQ(fs::path(*saved).parent_path() == root_ / "home", inHome) << *saved;
      fs::remove(*saved);
    }
  }
  ::umask(mask);
}

// ---- The save a crash makes ----------------------------------------------

std::string CrashSaveReport() {
  std::array<char, 1024> report{};
  const std::size_t length = files::CrashSave(report.data(), report.size());
  return std::string(report.data(), length);
}

struct CrashCase {
  const char* Name;
  char Fill;                // every cell of the buffer
  std::int32_t EndPos;
  std::int16_t LineWidth;
  int Taken;                // names nucleopad.save, .1 ... that exist already
};
void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.Name; }

class CrashSaveBytes : public Emergency, public ::testing::WithParamInterface<CrashCase> {};

// The crash handler's writer makes its bytes without the heap, through a
// buffer of its own: they must be SelfForm's, whatever the size and width.
TEST_P(CrashSaveBytes, AreThoseOfTheOrdinarySave) {
  const CrashCase& c = GetParam();
  core::SeqBuffer.fill(static_cast<std::uint8_t>(c.Fill));
  core::EndPos = c.EndPos;
  core::LineWidth = c.LineWidth;
  core::Unsaved = true;
  for (int n = 0; n < c.Taken; ++n)
    std::ofstream(n == 0 ? std::string("nucleopad.save") : "nucleopad.save." + std::to_string(n)) << "earlier";
  const std::string name = c.Taken == 0 ? std::string("nucleopad.save") : "nucleopad.save." + std::to_string(c.Taken);

  EXPECT_EQ(CrashSaveReport(), "nucleopad: the unsaved sequence was written to " + name + "\n");
  EXPECT_EQ(Read(name), files::SelfForm(core::SeqBuffer, c.EndPos, c.LineWidth, name));
  if (c.Taken > 0) {
    EXPECT_EQ(Read("nucleopad.save"), "earlier");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CrashSaveBytes,
    ::testing::Values(CrashCase{"OneCell", 'A', 1, 4, 0},
                      CrashCase{"BeforeTheOptions", 'G', 30, 0, 0},          // one unbroken line
                      CrashCase{"FullBufferWidth1", 'C', core::SeqCapacity + 1, 1, 0},  // 90 kB, many buffers
                      CrashCase{"FullBufferWidth60", 'T', core::SeqCapacity + 1, 60, 0},
                      CrashCase{"FillsItsLastLine", 'A', 28, 7, 0},
                      CrashCase{"PastTheBuffer", 'G', core::SeqCapacity + 9, 3, 0},  // blanks after the last cell
                      CrashCase{"SecondFreeName", 'A', 5, 4, 1},
                      CrashCase{"TwelfthFreeName", 'T', 9, 2, 12}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(Emergency, CrashSaveNothingWhenEverythingIsSaved) {
  core::Unsaved = false;
  EXPECT_EQ(CrashSaveReport(), "");
  EXPECT_TRUE(fs::is_empty("."));
}

TEST_F(Emergency, CrashSaveNeverFollowsALink) {
  fs::create_symlink(root_ / "elsewhere", "nucleopad.save");  // dangling
  EXPECT_EQ(CrashSaveReport(), "nucleopad: the unsaved sequence was written to nucleopad.save.1\n");
  EXPECT_FALSE(fs::exists(root_ / "elsewhere"));
  EXPECT_EQ(Read("nucleopad.save.1"), ">nucleopad.save.1\r\n    1 ACG \r\n    5 ");
}

// The home folder is fixed before the crash, as the ordinary save would read it.
TEST_F(Emergency, CrashSaveFallsBackToTheHomeFolder) {
  files::PrepareCrashSave();
  fs::remove(root_ / "work");
  const std::string name = (root_ / "home" / "nucleopad.save").string();
  EXPECT_EQ(CrashSaveReport(), "nucleopad: the unsaved sequence was written to " + name + "\n");
  EXPECT_EQ(Read(name), ">" + name + "\r\n    1 ACG \r\n    5 ");
}

// A home folder whose path holds a tab and a line break: the file opens
// back to the sequence, its header the path with those characters as "?",
// from the ordinary save and the crash handler's alike.
TEST_F(Emergency, AHomeWithControlCharactersInItsPathOpensBack) {
  const fs::path home = root_ / "ho\tme\nx";
  fs::create_directories(home);
  ::setenv("HOME", home.c_str(), 1);
  files::PrepareCrashSave();
  fs::remove(root_ / "work");
  const auto saved = files::EmergencySave();
  ASSERT_TRUE(saved);
  core::Unsaved = true;
  EXPECT_NE(CrashSaveReport(), "");
  for (const std::string& name : {*saved, (home / "nucleopad.save.1").string()}) {
    const files::Loaded loaded = files::LoadSequence(name);
    EXPECT_EQ(loaded.Error, "") << name;
    EXPECT_EQ(loaded.Cells, "ACG") << name;
    EXPECT_EQ(loaded.Form.Kind, files::Form::SelfForm) << name;
    std::string header = ">" + name + "\r\n";
    std::replace(header.begin() + 1, header.end() - 2, '\t', '?');
    std::replace(header.begin() + 1, header.end() - 2, '\n', '?');
    EXPECT_TRUE(Read(name).starts_with(header)) << name;
  }
}

TEST_F(Emergency, CrashSaveSaysWhenNothingCouldBeWritten) {
  ::unsetenv("HOME");
  files::PrepareCrashSave();
  fs::remove(root_ / "work");
  EXPECT_EQ(CrashSaveReport(), "nucleopad: the unsaved sequence could not be written anywhere\n");
  EXPECT_TRUE(fs::is_empty(root_ / "home"));
}

// A full disk: the part written is removed again, the home folder takes it.
TEST_F(Emergency, CrashSaveOnAFullDiskLeavesNoPartOfIt) {
  const machine::SmallDisk disk(root_ / "disk");
  if (!disk.Mounted()) GTEST_SKIP() << "this sandbox refuses to mount a tmpfs";
  disk.Fill();
  fs::current_path(disk.Path());
  files::PrepareCrashSave();
  core::SeqBuffer.fill('A');
  core::EndPos = core::SeqCapacity + 1;
  core::LineWidth = 1;
  const std::string name = (root_ / "home" / "nucleopad.save").string();
  EXPECT_EQ(CrashSaveReport(), "nucleopad: the unsaved sequence was written to " + name + "\n");
  EXPECT_FALSE(fs::exists(disk.Path() / "nucleopad.save"));
  EXPECT_EQ(Read(name), files::SelfForm(core::SeqBuffer, core::EndPos, 1, name));
}

// The label made without the heap is the one the ordinary save makes: the
// number as IntToText gives it, cut to five characters, set right, a blank.
TEST(CrashSaveLabels, AreTheOrdinaryOnes) {
  for (std::int32_t k : {0, 1, 9, 10, 99, 12345, 99999, 100000, 123456789, INT32_MAX, -1, -1234, -12345, INT32_MIN}) {
    const std::string digits = core::IntToText(k, 5);
    const files::Label label = files::LabelFor(k);
    EXPECT_EQ(std::string(label.data(), label.size()), std::string(5 - digits.size(), ' ') + digits + " ") << k;
  }
}

}  // namespace
